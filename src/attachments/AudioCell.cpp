#include "attachments/AudioCell.h"

#include "attachments/AttachmentField.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/NamedColors.h"
#include "ui/MediaPlayerScreen.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AudioCell::AudioCell(const CreateAttachmentObject &item, QWidget *parent)
    : AttachmentCell(item, shownName(item), parent),
      title_(textLine(QStringLiteral("labelAudioTitle"), shownName(item), 12)),
      size_(textLine(QStringLiteral("labelSize"), AttachmentField::sizeText(item), 10))
{
    setObjectName(QStringLiteral("audioCell"));
    auto *glyph = new QLabel(this);
    glyph->setObjectName(QStringLiteral("imageAudioType"));
    glyph->setAlignment(Qt::AlignCenter);
    glyph->setPixmap(platform::IconGlyphs::pixmap(QStringLiteral("record"), QSize(30, 30),
                                                  platform::NamedColors::color(QStringLiteral("MainColor"))));
    platform::Accessibility::setDecorative(glyph);
    contentLayout()->addWidget(glyph, 1);
    contentLayout()->addWidget(title_);
    contentLayout()->addWidget(size_);
    if (!item.isRemote.value_or(false) && item.objectAny && item.objectAny->canConvert<QUrl>())
        pathURL = item.objectAny->toUrl();
    removeButton()->raise();
}

void AudioCell::openPicked()
{
    if (pathURL.isLocalFile())
        openFile(QUrl::fromLocalFile(pathURL.toLocalFile()));
}

void AudioCell::openFile(const QUrl &file) { MediaPlayerScreen::present(file, false, currentVC); }
