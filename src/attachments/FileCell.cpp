#include "attachments/FileCell.h"

#include "attachments/AttachmentField.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/Style.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

FileCell::FileCell(const CreateAttachmentObject &item, const QString &objectName, const QString &glyph, int glyphSide,
                   QWidget *parent)
    : AttachmentCell(item, shownName(item), parent),
      title_(textLine(QStringLiteral("labelAudioTitle"), shownName(item), 12)),
      size_(textLine(QStringLiteral("labelSize"), AttachmentField::sizeText(item), 10))
{
    setObjectName(objectName);
    // A cell that shows text keeps it clear of the upload bar, where a picture may run under it.
    contentLayout()->setContentsMargins(4, 4, 4, 10);
    icon_ = new QLabel(this);
    icon_->setObjectName(QStringLiteral("imageAudioType"));
    icon_->setAlignment(Qt::AlignCenter);
    glyph_ = platform::IconGlyphs::pixmap(glyph, QSize(glyphSide, glyphSide),
                                          platform::NamedColors::color(QStringLiteral("MainColor")));
    icon_->setPixmap(glyph_);
    platform::Accessibility::setDecorative(icon_);
    contentLayout()->addWidget(icon_, 1);
    contentLayout()->addWidget(title_);
    contentLayout()->addWidget(size_);
    if (!item.isRemote.value_or(false) && item.objectAny && item.objectAny->canConvert<QUrl>())
        pathURL = item.objectAny->toUrl();
    // Made after the remove button, the content would stand over it.
    removeButton()->raise();
}

void FileCell::cancelShown(bool shown)
{
    // The chip covers the glyph's top only: the rest would read as a stray mark under it.
    // The label keeps its place, so the name and size stay where they are.
    icon_->setPixmap(shown ? QPixmap() : glyph_);
}

QLabel *FileCell::textLine(const QString &objectName, const QString &text, int pointSize)
{
    auto *label = new QLabel(this);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Regular"), pointSize));
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideMiddle, width - 12));
    label->setToolTip(text);
    platform::Style::setRole(label, platform::Style::Role::Caption);
    return label;
}

void FileCell::openPicked()
{
    if (pathURL.isLocalFile())
        openFile(QUrl::fromLocalFile(pathURL.toLocalFile()));
}
