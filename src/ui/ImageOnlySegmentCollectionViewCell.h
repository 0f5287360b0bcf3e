#pragma once

#include "ui/BaseSegmentCollectionViewCell.h"

// A segment that shows its image, centred, in the content colour.
class ImageOnlySegmentCollectionViewCell : public BaseSegmentCollectionViewCell {
    Q_OBJECT
public:
    static QString cellIdentifier() { return QStringLiteral("imageOnlyCellIdentifier"); }

    explicit ImageOnlySegmentCollectionViewCell(QWidget *parent = nullptr);
    QLabel *imageView() const { return imageView_; }
    void setImage(const QImage &image) override;
    QSize sizeHint() const override;

protected:
    void applyState() override;

private:
    QLabel *imageView_ = nullptr;
    QImage image_;
};
