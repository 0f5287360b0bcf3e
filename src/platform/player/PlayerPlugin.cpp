#include "platform/player/PlayerPlugin.h"

#include "platform/player/PlaybackWidget.h"

namespace platform {

QWidget *PlayerPlugin::createPlayer(const QString &path, bool showsPicture, QWidget *parent)
{
    return new PlaybackWidget(path, showsPicture, parent);
}

qint64 PlayerPlugin::position(const QWidget *player)
{
    const auto *playback = qobject_cast<const PlaybackWidget *>(player);
    return playback ? playback->position() : -1;
}

QString PlayerPlugin::error(const QWidget *player)
{
    const auto *playback = qobject_cast<const PlaybackWidget *>(player);
    return playback ? playback->error() : QString();
}

} // namespace platform
