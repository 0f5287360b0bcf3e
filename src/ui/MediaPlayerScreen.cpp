#include "ui/MediaPlayerScreen.h"

#include "platform/ui/MediaPlayerView.h"
#include "platform/ui/NamedColors.h"
#include "site/Bundle.h"
#include "ui/DocumentPreview.h"

#include <QFileInfo>
#include <QLabel>
#include <QSlider>
#include <QUrl>
#include <QVBoxLayout>

MediaPlayerScreen::MediaPlayerScreen(const QString &filePath, bool showsPicture, QObject *parent)
    : platform::ViewController(parent), filePath_(filePath), showsPicture_(showsPicture)
{
    setTitle(QFileInfo(filePath).fileName());
}

bool MediaPlayerScreen::present(const QUrl &file, bool showsPicture, platform::ViewController *presenter)
{
    if (!presenter || !file.isLocalFile() || !QFileInfo(file.toLocalFile()).isFile())
        return false;
    return DocumentPreview::presentBehindBack(new MediaPlayerScreen(file.toLocalFile(), showsPicture), presenter);
}

QWidget *MediaPlayerScreen::loadView()
{
    auto *root = new QWidget;
    root->setObjectName(QStringLiteral("mediaPlayerScreen"));
    root->setAutoFillBackground(true);
    QPalette ground = root->palette();
    ground.setColor(QPalette::Window, platform::NamedColors::color(QStringLiteral("SurfaceColor")));
    root->setPalette(ground);
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);

    player_ = new platform::MediaPlayerView(root);
    if (player_->open(filePath_, showsPicture_) == platform::MediaPlayerView::Outcome::ModuleMissing) {
        auto *notice = new QLabel(Bundle::localized(QStringLiteral("mediaPlayerUnavailable")), root);
        notice->setObjectName(QStringLiteral("mediaPlayerUnavailable"));
        notice->setAlignment(Qt::AlignCenter);
        notice->setWordWrap(true);
        layout->addWidget(notice, 1);
        player_->hide();
        return root;
    }
    // The module's controls are read by what they do, in the app's language.
    QWidget *playing = player_->playerView();
    if (auto *toggle = playing->findChild<QWidget *>(QStringLiteral("mediaPlaybackToggle")))
        toggle->setAccessibleName(Bundle::localized(QStringLiteral("playPause")));
    if (auto *bar = playing->findChild<QSlider *>(QStringLiteral("mediaPlaybackPosition")))
        bar->setAccessibleName(Bundle::localized(QStringLiteral("playbackPosition")));
    layout->addWidget(player_, 1);
    return root;
}
