#pragma once

#include "attachments/AttachmentCell.h"

#include <QUrl>

// A document of the attachment row: the document glyph, its name and size; a tap previews a
// document picked here as a comment's attachments are previewed.
class DocumentCell : public AttachmentCell {
    Q_OBJECT
public:
    explicit DocumentCell(const CreateAttachmentObject &item, QWidget *parent = nullptr);

    QLabel *labelAudioTitle() const { return title_; }
    QLabel *labelSize() const { return size_; }
    // The picked file; empty for a document on the site.
    QUrl pathURL;

    void documentFileClicked() { open(); }

protected:
    void openPicked() override;
    void openFile(const QUrl &file) override;

private:
    QLabel *title_;
    QLabel *size_;
};
