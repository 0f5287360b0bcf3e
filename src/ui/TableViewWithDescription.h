#pragma once

#include "platform/ui/TableViewCell.h"

// The pick-list row with a title above a description line; a selected row carries a
// check mark. Whatever style is asked for, the row has this one.
class TableViewWithDescription : public platform::TableViewCell {
    Q_OBJECT
public:
    static QString cellIdentifier() { return QStringLiteral("tableViewWithDescription"); }

    explicit TableViewWithDescription(Style style = Style::Subtitle,
                                      const QString &reuseIdentifier = cellIdentifier(), QWidget *parent = nullptr);

    void setSelected(bool selected, bool animated) override;
};
