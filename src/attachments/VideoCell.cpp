#include "attachments/VideoCell.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/VideoPoster.h"
#include "site/Bundle.h"
#include "site/Common.h"
#include "site/CommonFiles.h"
#include "ui/MediaPlayerScreen.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

VideoCell::VideoCell(const CreateAttachmentObject &item, QWidget *parent)
    : AttachmentCell(item, Bundle::localized(QStringLiteral("video")), parent), image_(new QLabel(this)),
      play_(new QLabel(this)), indicator_(new platform::ActivityIndicator(this))
{
    setObjectName(QStringLiteral("videoCell"));
    image_->setObjectName(QStringLiteral("imageView"));
    image_->setAlignment(Qt::AlignCenter);
    platform::Accessibility::setDecorative(image_);
    contentLayout()->addWidget(image_, 1);

    const bool local = !item.isRemote.value_or(false);
    if (item.objectType == QLatin1StringView("videoAsset")) {
        if (item.objectAny && item.objectAny->canConvert<QImage>())
            shown_ = item.objectAny->value<QImage>();
        if (local && item.objectURL)
            pathURL = *item.objectURL;
    } else if (local && item.objectAny && item.objectAny->canConvert<QUrl>()) {
        pathURL = item.objectAny->toUrl();
        // One frame of a file on this machine: quick enough to make as the cell is built.
        if (pathURL.isLocalFile())
            shown_ = platform::VideoPoster::generateThumbnail(pathURL.toLocalFile());
    }
    showFrame(shown_);
    indicator_->setObjectName(QStringLiteral("videoCellActivityIndicator"));
    indicator_->setIndicatorSize(30);

    auto *play = play_;
    play->setObjectName(QStringLiteral("imageViewPlayVideo"));
    play->setFixedSize(16, 16);
    play->setPixmap(platform::IconGlyphs::pixmap(QStringLiteral("play"), QSize(16, 16),
                                                 platform::NamedColors::color(QStringLiteral("MainColor"))));
    platform::Accessibility::setDecorative(play);
    play->move((width - 16) / 2, (height - 16) / 2);
    play->raise();
    removeButton()->raise();
}

void VideoCell::showFrame(const QImage &frame)
{
    shown_ = frame;
    if (!shown_.isNull())
        image_->setPixmap(QPixmap::fromImage(shown_.scaled(QSize(width - 8, height - 8), Qt::KeepAspectRatio,
                                                           Qt::SmoothTransformation)));
}

void VideoCell::loadContent()
{
    const QUrl address = siteAddress();
    const CommonFiles files(entityInfo ? entityInfo : Common().entityInfo);
    // Only a copy fetched with the session gives a frame; a large one is not worth the wait.
    const qint64 size = collectionItem.fileSize.value_or(QString()).toLongLong();
    if (!shown_.isNull() || !files.isSiteFile(address) || size > frameFetchLimit)
        return;
    indicator_->startAnimating();
    indicator_->raise();
    files.downloadFileIfNeeded(
        this, address, {}, [this](const QString &) { indicator_->stopAnimating(); },
        [this](const QUrl &file) {
            auto *watcher = new QFutureWatcher<QImage>(this);
            connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher] {
                watcher->deleteLater();
                indicator_->stopAnimating();
                showFrame(watcher->result());
            });
            watcher->setFuture(QtConcurrent::run(&platform::VideoPoster::generateThumbnail, file.toLocalFile()));
        });
}

void VideoCell::openPicked()
{
    if (pathURL.isLocalFile())
        openFile(pathURL);
}

void VideoCell::openFile(const QUrl &file) { MediaPlayerScreen::present(file, true, currentVC); }
