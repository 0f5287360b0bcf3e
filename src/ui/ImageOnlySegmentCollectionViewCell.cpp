#include "ui/ImageOnlySegmentCollectionViewCell.h"

#include <QBoxLayout>

ImageOnlySegmentCollectionViewCell::ImageOnlySegmentCollectionViewCell(QWidget *parent)
    : BaseSegmentCollectionViewCell(parent)
{
    setObjectName(cellIdentifier());
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(8, 0, 8, 0);
    imageView_ = new QLabel(this);
    imageView_->setObjectName(QStringLiteral("imageView"));
    imageView_->setAlignment(Qt::AlignCenter);
    imageView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->addWidget(imageView_);
}

void ImageOnlySegmentCollectionViewCell::setImage(const QImage &image)
{
    image_ = image;
    applyState();
}

QSize ImageOnlySegmentCollectionViewCell::sizeHint() const { return {image_.width() + 16, image_.height()}; }

void ImageOnlySegmentCollectionViewCell::applyState() { applyImage(imageView_, image_); }
