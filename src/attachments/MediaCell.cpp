#include "attachments/MediaCell.h"

#include "attachments/AttachmentField.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/Style.h"
#include "platform/ui/ViewController.h"
#include "site/Bundle.h"
#include "ui/CustomImageView.h"
#include "ui/DeleteButtonProtocol.h"
#include "ui/DocumentPreview.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QImage imageOf(const CreateAttachmentObject &item)
{
    if (item.objectAny && item.objectAny->canConvert<QImage>())
        return item.objectAny->value<QImage>();
    return {};
}

} // namespace

MediaCell::MediaCell(const CreateAttachmentObject &item, QWidget *parent)
    : AttachmentCell(item, Bundle::localized(QStringLiteral("photo")), parent), image_(new QLabel(this)),
      edit_(new QPushButton(QStringLiteral("\u270E"), this))
{
    setObjectName(QStringLiteral("mediaCell"));
    image_->setObjectName(QStringLiteral("imageView"));
    image_->setAlignment(Qt::AlignCenter);
    // The cell is read by its name; the picture is for the eye.
    platform::Accessibility::setDecorative(image_);
    contentLayout()->addWidget(image_, 1);
    const bool isPhoto = item.objectType == QLatin1StringView("image");
    shown_ = isPhoto ? imageOf(item) : QImage();
    if (!shown_.isNull()) {
        QImage fitted = shown_.scaled(QSize(width - 8, height - 8), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Shown as it goes up: a transparent ground is white on the site.
        if (fitted.hasAlphaChannel()) {
            QImage flat(fitted.size(), QImage::Format_RGB32);
            flat.fill(Qt::white);
            QPainter painter(&flat);
            painter.drawImage(0, 0, fitted);
            painter.end();
            fitted = flat;
        }
        image_->setPixmap(QPixmap::fromImage(fitted));
    } else if (isPhoto) {
        // A placeholder still being read, or a site photo: the kind's glyph meanwhile.
        image_->setPixmap(platform::IconGlyphs::pixmap(QStringLiteral("picture"), QSize(30, 30),
                                                       platform::NamedColors::color(QStringLiteral("MainColor"))));
    }

    edit_->setObjectName(QStringLiteral("buttonEdit"));
    edit_->setFlat(true);
    edit_->setFixedSize(24, 24);
    edit_->setCursor(Qt::PointingHandCursor);
    edit_->setAccessibleName(Bundle::localized(QStringLiteral("editPhoto")));
    platform::Style::setRole(edit_, platform::Style::Role::Link);
    edit_->move(width - 2 * edit_->width(), 0);
    // Only a photo that arrived can be edited.
    edit_->setVisible(!shown_.isNull());
    connect(edit_, &QPushButton::clicked, this, [this] {
        if (deleteButtonDelegate)
            deleteButtonDelegate->editPressed(this);
    });
    for (QWidget *button : {static_cast<QWidget *>(edit_), static_cast<QWidget *>(removeButton())})
        button->raise();
}

void MediaCell::setEditingEnabled(bool enabled)
{
    AttachmentCell::setEditingEnabled(enabled);
    edit_->setEnabled(enabled);
}

void MediaCell::hideEditing()
{
    AttachmentCell::hideEditing();
    edit_->hide();
}

void MediaCell::loadContent()
{
    const QString address = collectionItem.imageThumbnails.value_or(QString());
    if (thumbnail_ || address.isEmpty())
        return;
    thumbnail_ = new CustomImageView(this);
    thumbnail_->setObjectName(QStringLiteral("imageThumbnails"));
    platform::Accessibility::setDecorative(thumbnail_);
    image_->hide();
    contentLayout()->insertWidget(0, thumbnail_, 1);
    thumbnail_->loadImage(address, QStringLiteral("defaultProject"));
}

void MediaCell::openPicked()
{
    if (!currentVC || shown_.isNull())
        return;
    // The cell keeps a small picture; the screen gets one read for it.
    const QImage whole = AttachmentField::photoOf(collectionItem, QSize(2560, 2560));
    DocumentPreview::showPicture(QPixmap::fromImage(whole.isNull() ? shown_ : whole), currentVC->view());
}

void MediaCell::openFile(const QUrl &file)
{
    if (currentVC)
        DocumentPreview::show(file, currentVC, this);
}
