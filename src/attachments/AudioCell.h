#pragma once

#include "attachments/AttachmentCell.h"

#include <QUrl>

// A recording of the attachment row: the record glyph, its name and size; a tap plays a
// recording in the app's player, from the screen the cell is on.
class AudioCell : public AttachmentCell {
    Q_OBJECT
public:
    explicit AudioCell(const CreateAttachmentObject &item, QWidget *parent = nullptr);

    QLabel *labelAudioTitle() const { return title_; }
    QLabel *labelSize() const { return size_; }
    // The local recording; empty for one on the site.
    QUrl pathURL;

protected:
    void openPicked() override;
    void openFile(const QUrl &file) override;

private:
    QLabel *title_;
    QLabel *size_;
};
