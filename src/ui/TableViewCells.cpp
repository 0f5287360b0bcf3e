#include "ui/TableViewCells.h"

#include "ui/ListCellLook.h"

TableViewCells::TableViewCells(Style, const QString &reuseIdentifier, QWidget *parent)
    : platform::TableViewCell(Style::Value1, reuseIdentifier, parent)
{
    ListCellLook::apply(this);
}
