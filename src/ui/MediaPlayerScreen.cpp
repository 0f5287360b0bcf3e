#include "ui/MediaPlayerScreen.h"

#include "platform/ui/MediaPlayerView.h"
#include "site/Bundle.h"
#include "ui/DocumentPreview.h"

#include <QFileInfo>
#include <QSlider>
#include <QUrl>

MediaPlayerScreen::MediaPlayerScreen(const QString &filePath, bool showsPicture, QObject *parent)
    : FilePreviewScreen(filePath, QStringLiteral("mediaPlayerScreen"), parent), showsPicture_(showsPicture)
{
}

bool MediaPlayerScreen::present(const QUrl &file, bool showsPicture, platform::ViewController *presenter)
{
    if (!presenter || !file.isLocalFile() || !QFileInfo(file.toLocalFile()).isFile())
        return false;
    return DocumentPreview::presentBehindBack(new MediaPlayerScreen(file.toLocalFile(), showsPicture), presenter);
}

FilePreviewScreen::Content MediaPlayerScreen::makeContent(QWidget *root)
{
    player_ = new platform::MediaPlayerView(root);
    if (player_->open(filePath(), showsPicture_) == platform::MediaPlayerView::Outcome::ModuleMissing) {
        player_->hide();
        return {nullptr, Bundle::localized(QStringLiteral("mediaPlayerUnavailable")),
                QStringLiteral("mediaPlayerUnavailable")};
    }
    // The module's controls are read by what they do, in the app's language.
    QWidget *playing = player_->playerView();
    if (auto *toggle = playing->findChild<QWidget *>(QStringLiteral("mediaPlaybackToggle")))
        toggle->setAccessibleName(Bundle::localized(QStringLiteral("playPause")));
    if (auto *bar = playing->findChild<QSlider *>(QStringLiteral("mediaPlaybackPosition")))
        bar->setAccessibleName(Bundle::localized(QStringLiteral("playbackPosition")));
    return {player_, {}, {}};
}
