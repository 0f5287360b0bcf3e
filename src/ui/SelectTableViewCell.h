#pragma once

#include "platform/ui/TableViewCell.h"

#include <QLabel>

// The row of the radio-button and check-box fields: the mark image before the option's
// text. The fields set the mark (an icon-font image in "SecondaryColor") and the text.
class SelectTableViewCell : public platform::TableViewCell {
    Q_OBJECT
public:
    static QString cellIdentifier() { return QStringLiteral("selectTableViewCell"); }

    explicit SelectTableViewCell(const QString &reuseIdentifier = cellIdentifier(), QWidget *parent = nullptr);

    QLabel *imageViewCheckBox() const { return imageViewCheckBox_; }
    QLabel *labelTitle() const { return labelTitle_; }

private:
    QLabel *imageViewCheckBox_ = nullptr;
    QLabel *labelTitle_ = nullptr;
};
