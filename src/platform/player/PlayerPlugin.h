#pragma once

#include "platform/ui/MediaPlayerModule.h"

#include <QObject>

namespace platform {

// The entry object of the player module, found by the app's MediaPlayerView.
class PlayerPlugin final : public QObject, public MediaPlayerModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KelvaronMediaPlayerModule_iid)
    Q_INTERFACES(platform::MediaPlayerModule)
public:
    QWidget *createPlayer(const QString &path, bool showsPicture, QWidget *parent) override;
    qint64 position(const QWidget *player) override;
    QString error(const QWidget *player) override;
};

} // namespace platform
