#pragma once

#include "ui/BaseSegmentCollectionViewCell.h"

class QBoxLayout;

// A segment that shows its image and its title together, stacked in the given direction.
class BaseImageSegmentCollectionViewCell : public BaseSegmentCollectionViewCell {
    Q_OBJECT
public:
    QLabel *titleLabel() const { return titleLabel_; }
    QLabel *imageView() const { return imageView_; }
    void setTitle(const QString &title) override;
    void setImage(const QImage &image) override;
    QSize sizeHint() const override;

protected:
    // imageSide: a fixed size for the image, or an empty size to show it as it is.
    BaseImageSegmentCollectionViewCell(Qt::Orientation orientation, const QSize &imageSide, QWidget *parent);
    void applyState() override;

private:
    QBoxLayout *stackView_ = nullptr;
    QLabel *titleLabel_ = nullptr;
    QLabel *imageView_ = nullptr;
    QString title_;
    QImage image_;
    QSize imageSide_;
};
