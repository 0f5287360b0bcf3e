#pragma once

#include "attachments/AttachmentCell.h"

#include <QImage>

// A photo of the attachment row: the picture itself, with an edit button beside the remove
// button; a tap shows it full screen.
class MediaCell : public AttachmentCell {
    Q_OBJECT
public:
    explicit MediaCell(const CreateAttachmentObject &item, QWidget *parent = nullptr);

    QLabel *imageView() const { return image_; }
    QPushButton *buttonEdit() const { return edit_; }
    // The picture shown; null while it has none.
    QImage shownImage() const { return shown_; }

    void hideEditing() override;
    void open() override;

private:
    QLabel *image_;
    QPushButton *edit_;
    QImage shown_;
};
