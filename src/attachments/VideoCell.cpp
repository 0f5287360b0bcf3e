#include "attachments/VideoCell.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/VideoPoster.h"
#include "site/Bundle.h"
#include "ui/DocumentPreview.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

VideoCell::VideoCell(const CreateAttachmentObject &item, QWidget *parent)
    : AttachmentCell(item, Bundle::localized(QStringLiteral("video")), parent), image_(new QLabel(this))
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
    if (!shown_.isNull())
        image_->setPixmap(QPixmap::fromImage(shown_.scaled(QSize(width - 8, height - 8), Qt::KeepAspectRatio,
                                                           Qt::SmoothTransformation)));

    auto *play = new QLabel(this);
    play->setObjectName(QStringLiteral("imageViewPlayVideo"));
    play->setFixedSize(16, 16);
    play->setPixmap(platform::IconGlyphs::pixmap(QStringLiteral("play"), QSize(16, 16),
                                                 platform::NamedColors::color(QStringLiteral("MainColor"))));
    platform::Accessibility::setDecorative(play);
    play->move((width - 16) / 2, (height - 16) / 2);
    play->raise();
    removeButton()->raise();
}

void VideoCell::open()
{
    if (collectionItem.isRemote.value_or(false) || !pathURL.isLocalFile())
        return;
    DocumentPreview::openOnDesktop(pathURL);
}
