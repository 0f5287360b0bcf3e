#include "attachments/DocumentCell.h"

#include "platform/ui/ViewController.h"
#include "ui/DocumentPreview.h"

DocumentCell::DocumentCell(const CreateAttachmentObject &item, QWidget *parent)
    : FileCell(item, QStringLiteral("documentCell"), QStringLiteral("document"), 17, parent)
{
}

void DocumentCell::openFile(const QUrl &file) { DocumentPreview::show(file, currentVC, window()); }
