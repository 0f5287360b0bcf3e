/*
 * Hosts a player widget made by a separately loaded module. open() gets the module from the loader
 * and keeps the widget in player_; position() and error() hand that widget back to the module, and
 * answer -1 and an empty string while there is none.
 */
#include "platform/ui/MediaPlayerView.h"

#include "platform/core/ModuleLoader.h"
#include "platform/ui/MediaPlayerModule.h"

#include <QVBoxLayout>

namespace platform {

ModuleLoader &MediaPlayerView::loader()
{
    // One loader for the whole process, built on the first call.
    static ModuleLoader loader(QStringLiteral("kelvaron-player"), QStringLiteral("KELVARON_PLAYER_MODULE"),
                               QStringLiteral(KelvaronMediaPlayerModule_iid), QStringLiteral("player"));
    return loader;
}

MediaPlayerView::MediaPlayerView(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

MediaPlayerView::Outcome MediaPlayerView::open(const QString &path, bool showsPicture)
{
    auto *module = loader().module<MediaPlayerModule>();
    if (!module)
        return Outcome::ModuleMissing;
    player_ = module->createPlayer(path, showsPicture, this);
    // The layout has no margins, so the player covers the view.
    layout()->addWidget(player_);
    return Outcome::Playing;
}

qint64 MediaPlayerView::position() const
{
    auto *module = player_ ? loader().module<MediaPlayerModule>() : nullptr;
    return module ? module->position(player_) : -1;
}

QString MediaPlayerView::error() const
{
    auto *module = player_ ? loader().module<MediaPlayerModule>() : nullptr;
    return module ? module->error(player_) : QString();
}

} // namespace platform
