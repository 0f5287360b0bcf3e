#pragma once

#include <QWidget>

class QLabel;

// One column of a table option: the column's name above the option's text in it.
class TablenFeedLabel : public QWidget {
    Q_OBJECT
public:
    explicit TablenFeedLabel(QWidget *parent = nullptr);

    QLabel *labelColumnName() const { return labelColumnName_; }
    QLabel *labelColumnValue() const { return labelColumnValue_; }

private:
    QLabel *labelColumnName_;
    QLabel *labelColumnValue_;
};
