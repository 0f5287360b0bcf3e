#pragma once

#include "ui/BaseImageSegmentCollectionViewCell.h"

// A segment with a 14-point image before its title.
class ImageOnLeftSegmentCollectionViewCell : public BaseImageSegmentCollectionViewCell {
    Q_OBJECT
public:
    static QString cellIdentifier() { return QStringLiteral("imageOnLeftCellIdentifier"); }
    static constexpr int imageSide = 14;

    explicit ImageOnLeftSegmentCollectionViewCell(QWidget *parent = nullptr)
        : BaseImageSegmentCollectionViewCell(Qt::Horizontal, QSize(imageSide, imageSide), parent)
    {
        setObjectName(cellIdentifier());
    }
};
