#include "ui/BaseImageSegmentCollectionViewCell.h"

#include <QBoxLayout>

BaseImageSegmentCollectionViewCell::BaseImageSegmentCollectionViewCell(Qt::Orientation orientation,
                                                                       const QSize &imageSide, QWidget *parent)
    : BaseSegmentCollectionViewCell(parent), imageSide_(imageSide)
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(8, 0, 8, 0);
    stackView_ = new QBoxLayout(orientation == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    stackView_->setSpacing(8);
    outer->addStretch(1);
    outer->addLayout(stackView_);
    outer->addStretch(1);
    imageView_ = new QLabel(this);
    imageView_->setObjectName(QStringLiteral("imageView"));
    imageView_->setAlignment(Qt::AlignCenter);
    imageView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (imageSide_.isValid())
        imageView_->setFixedSize(imageSide_);
    titleLabel_ = new QLabel(this);
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    titleLabel_->setAlignment(Qt::AlignCenter);
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    stackView_->addWidget(imageView_, 0, Qt::AlignCenter);
    stackView_->addWidget(titleLabel_, 0, Qt::AlignCenter);
}

void BaseImageSegmentCollectionViewCell::setTitle(const QString &title)
{
    title_ = title;
    applyState();
}

void BaseImageSegmentCollectionViewCell::setImage(const QImage &image)
{
    image_ = imageSide_.isValid() ? image.scaled(imageSide_, Qt::KeepAspectRatio, Qt::SmoothTransformation) : image;
    applyState();
}

QSize BaseImageSegmentCollectionViewCell::sizeHint() const
{
    const QSize label = titleLabel_->sizeHint();
    const QSize image = imageSide_.isValid() ? imageSide_ : image_.size();
    if (stackView_->direction() == QBoxLayout::TopToBottom)
        return {std::max(label.width(), image.width()) + 16, label.height() + image.height() + 8};
    return {label.width() + image.width() + 8 + 16, std::max(label.height(), image.height())};
}

void BaseImageSegmentCollectionViewCell::applyState()
{
    applyTitle(titleLabel_, title_);
    applyImage(imageView_, image_);
}
