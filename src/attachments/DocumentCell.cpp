#include "attachments/DocumentCell.h"

#include "attachments/AttachmentField.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/ViewController.h"
#include "ui/DocumentPreview.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DocumentCell::DocumentCell(const CreateAttachmentObject &item, QWidget *parent)
    : AttachmentCell(item, shownName(item), parent),
      title_(textLine(QStringLiteral("labelAudioTitle"), shownName(item), 12)),
      size_(textLine(QStringLiteral("labelSize"), AttachmentField::sizeText(item), 10))
{
    setObjectName(QStringLiteral("documentCell"));
    auto *glyph = new QLabel(this);
    glyph->setObjectName(QStringLiteral("imageAudioType"));
    glyph->setAlignment(Qt::AlignCenter);
    glyph->setPixmap(platform::IconGlyphs::pixmap(QStringLiteral("document"), QSize(17, 17),
                                                  platform::NamedColors::color(QStringLiteral("MainColor"))));
    platform::Accessibility::setDecorative(glyph);
    contentLayout()->addWidget(glyph, 1);
    contentLayout()->addWidget(title_);
    contentLayout()->addWidget(size_);
    if (!item.isRemote.value_or(false) && item.objectAny && item.objectAny->canConvert<QUrl>())
        pathURL = item.objectAny->toUrl();
    removeButton()->raise();
}

void DocumentCell::openPicked()
{
    if (pathURL.isLocalFile())
        openFile(QUrl::fromLocalFile(pathURL.toLocalFile()));
}

void DocumentCell::openFile(const QUrl &file) { DocumentPreview::show(file, currentVC, window()); }
