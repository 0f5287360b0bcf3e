#pragma once

#include "ui/BaseSegmentCollectionViewCell.h"

// A segment that shows its title, centred, 8 points in from both sides.
class TextOnlySegmentCollectionViewCell : public BaseSegmentCollectionViewCell {
    Q_OBJECT
public:
    static QString cellIdentifier() { return QStringLiteral("textOnlyCellIdentifier"); }

    explicit TextOnlySegmentCollectionViewCell(QWidget *parent = nullptr);
    QLabel *titleLabel() const { return titleLabel_; }
    void setTitle(const QString &title) override;
    QSize sizeHint() const override;

protected:
    void applyState() override;

private:
    QLabel *titleLabel_ = nullptr;
    QString title_;
};
