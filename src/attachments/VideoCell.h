#pragma once

#include "attachments/AttachmentCell.h"

#include <QImage>
#include <QUrl>

namespace platform {
class ActivityIndicator;
}

// A video of the attachment row: its poster (a picked video's own, a recorded one's first
// frame, a site video's first frame once its copy is fetched) under a play glyph; a tap plays
// it in the app's player, from the screen the cell is on.
class VideoCell : public AttachmentCell {
    Q_OBJECT
public:
    explicit VideoCell(const CreateAttachmentObject &item, QWidget *parent = nullptr);

    QLabel *imageView() const { return image_; }
    QImage shownImage() const { return shown_; }
    // The local video; empty for one on the site.
    QUrl pathURL;

    // Site videos up to this size are fetched for their frame; larger ones show the glyph.
    static constexpr qint64 frameFetchLimit = 50LL * 1024 * 1024;
    // Turns while a site video's frame is being made.
    platform::ActivityIndicator *videoCellActivityIndicator() const { return indicator_; }
    QLabel *imageViewPlayVideo() const { return play_; }
    void loadContent() override;

protected:
    void openPicked() override;
    void openFile(const QUrl &file) override;

private:
    void showFrame(const QImage &frame);

    QLabel *image_;
    QLabel *play_;
    platform::ActivityIndicator *indicator_;
    QImage shown_;
};
