#pragma once

#include "attachments/FileCell.h"

// A document of the attachment row: the document glyph, its name and size; a tap previews a
// document picked here as a comment's attachments are previewed.
class DocumentCell : public FileCell {
    Q_OBJECT
public:
    explicit DocumentCell(const CreateAttachmentObject &item, QWidget *parent = nullptr);

    void documentFileClicked() { open(); }

protected:
    void openFile(const QUrl &file) override;
};
