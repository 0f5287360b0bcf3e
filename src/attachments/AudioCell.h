#pragma once

#include "attachments/FileCell.h"

// A recording of the attachment row: the record glyph, its name and size; a tap plays a
// recording in the app's player, from the screen the cell is on.
class AudioCell : public FileCell {
    Q_OBJECT
public:
    explicit AudioCell(const CreateAttachmentObject &item, QWidget *parent = nullptr);

protected:
    void openFile(const QUrl &file) override;
};
