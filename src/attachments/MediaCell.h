#pragma once

#include "attachments/AttachmentCell.h"

#include <QImage>

class CustomImageView;

// A photo of the attachment row: the picture itself, with an edit button beside the remove
// button; a tap shows it full screen. A photo of the site shows its thumbnail, fetched with
// the session through the image cache.
class MediaCell : public AttachmentCell {
    Q_OBJECT
public:
    explicit MediaCell(const CreateAttachmentObject &item, QWidget *parent = nullptr);

    QLabel *imageView() const { return image_; }
    QPushButton *buttonEdit() const { return edit_; }
    // The picture shown; null while it has none.
    QImage shownImage() const { return shown_; }
    // The site's thumbnail of a photo of the site; null for a picked one.
    CustomImageView *thumbnailView() const { return thumbnail_; }

    void hideEditing() override;
    void setEditingEnabled(bool enabled) override;
    void loadContent() override;

protected:
    void openPicked() override;
    void openFile(const QUrl &file) override;

private:
    QLabel *image_;
    CustomImageView *thumbnail_ = nullptr;
    QPushButton *edit_;
    QImage shown_;
};
