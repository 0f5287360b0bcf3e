#include "form/fields/datafeed/TableViewMultiSelect.h"

#include "form/fields/datafeed/TablenFeedMainCell.h"
#include "platform/ui/TableView.h"

TableViewMultiSelect::TableViewMultiSelect(const Options &tableArrayValues, const QStringList &names, bool more,
                                           const platform::Json &json, const Options &checkedValues,
                                           Selection selection, QObject *parent)
    : MultiSelectnFeedPopUp(QStringLiteral("tableViewMultiSelect"), tableArrayValues, json, checkedValues,
                            std::move(selection), parent, false)
{
    columnNames = names;
    hasNext = more;
}

QWidget *TableViewMultiSelect::cellForRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    auto *cell = qobject_cast<TablenFeedMainCell *>(table->dequeueReusableCell(TablenFeedMainCell::cellIdentifier()));
    if (!cell)
        cell = new TablenFeedMainCell;
    const NFeedSelectDataHolder &option = item(indexPath.row);
    cell->setupCell(option.label.value_or(QStringList()), columnNames);
    cell->setChecked(isChosenOption(option), true);
    return cell;
}

void TableViewMultiSelect::showChecked(const platform::IndexPath &indexPath, bool checked)
{
    if (auto *cell = qobject_cast<TablenFeedMainCell *>(tableView()->cellForRow(indexPath)))
        cell->setChecked(checked, true);
}
