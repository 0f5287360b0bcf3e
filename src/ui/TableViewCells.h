#pragma once

#include "platform/ui/TableViewCell.h"

// The plain text row of the pick lists: title at the leading edge, detail at the trailing
// edge, the title wrapping onto as many lines as it needs. Whatever style is asked for,
// the row has this one.
class TableViewCells : public platform::TableViewCell {
    Q_OBJECT
public:
    static QString cellIdentifier() { return QStringLiteral("tableViewCells"); }

    explicit TableViewCells(Style style = Style::Value1, const QString &reuseIdentifier = cellIdentifier(),
                            QWidget *parent = nullptr);
};
