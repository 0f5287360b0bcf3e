#include "attachments/AudioCell.h"

#include "ui/MediaPlayerScreen.h"

AudioCell::AudioCell(const CreateAttachmentObject &item, QWidget *parent)
    : FileCell(item, QStringLiteral("audioCell"), QStringLiteral("record"), 30, parent)
{
}

void AudioCell::openFile(const QUrl &file) { MediaPlayerScreen::present(file, false, currentVC); }
