#pragma once

#include "ui/BaseImageSegmentCollectionViewCell.h"

// A segment with its image above its title.
class ImageOnTopSegmentCollectionViewCell : public BaseImageSegmentCollectionViewCell {
    Q_OBJECT
public:
    static QString cellIdentifier() { return QStringLiteral("imageOnTopCellIdentifier"); }

    explicit ImageOnTopSegmentCollectionViewCell(QWidget *parent = nullptr)
        : BaseImageSegmentCollectionViewCell(Qt::Vertical, QSize(), parent)
    {
        setObjectName(cellIdentifier());
    }
};
