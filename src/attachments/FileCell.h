#pragma once

#include "attachments/AttachmentCell.h"

#include <QPixmap>
#include <QUrl>

// An item the row shows by its kind's glyph, its name and its size rather than by a picture
// of it (a recording, a document); a tap opens a file picked here as the kind opens files.
class FileCell : public AttachmentCell {
    Q_OBJECT
public:
    QLabel *labelAudioTitle() const { return title_; }
    QLabel *labelSize() const { return size_; }
    // The picked file; empty for an item on the site.
    QUrl pathURL;

protected:
    // glyphSide is the glyph's width and height in pixels.
    FileCell(const CreateAttachmentObject &item, const QString &objectName, const QString &glyph, int glyphSide,
             QWidget *parent);

    void openPicked() override;
    void cancelShown(bool shown) override;

private:
    // A line of the item's name or size.
    QLabel *textLine(const QString &objectName, const QString &text, int pointSize);

    QLabel *icon_ = nullptr;
    QPixmap glyph_;
    QLabel *title_;
    QLabel *size_;
};
