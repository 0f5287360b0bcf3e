#pragma once

#include "attachments/AttachmentCell.h"

#include <QImage>
#include <QUrl>

// A video of the attachment row: its poster (a picked video's own, a recorded one's first
// frame) under a play glyph; a tap plays a video picked here in the desktop's player.
class VideoCell : public AttachmentCell {
    Q_OBJECT
public:
    explicit VideoCell(const CreateAttachmentObject &item, QWidget *parent = nullptr);

    QLabel *imageView() const { return image_; }
    QImage shownImage() const { return shown_; }
    // The local video; empty for one on the site.
    QUrl pathURL;

    void open() override;

private:
    QLabel *image_;
    QImage shown_;
};
