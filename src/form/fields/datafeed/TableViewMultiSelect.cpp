/*
 * Shows the options of a multiple choice as table rows, starting from the page the field already
 * holds; loading and choosing are left to the base class.
 */
#include "form/fields/datafeed/TableViewMultiSelect.h"

#include "form/fields/datafeed/TablenFeedMainCell.h"
#include "platform/ui/TableView.h"

TableViewMultiSelect::TableViewMultiSelect(const Options &tableArrayValues, const QStringList &names, bool more,
                                           const platform::Json &json, const Options &checkedValues,
                                           Selection selection, QObject *parent)
    : MultiSelectnFeedPopUp(QStringLiteral("tableViewMultiSelect"), tableArrayValues, json, checkedValues,
                            std::move(selection), parent, false)
{
    // The rows handed over count as the first page, so their column names and whether more follow
    // must come with them.
    columnNames = names;
    hasNext = more;
}

QWidget *TableViewMultiSelect::cellForRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    const NFeedSelectDataHolder &option = item(indexPath.row);
    // An option without a label gives a row with no pairs; the last argument asks for the mark of
    // a multiple choice.
    return TablenFeedMainCell::dequeue(table, option.label.value_or(QStringList()), columnNames,
                                       isChosenOption(option), true);
}

void TableViewMultiSelect::showChecked(const platform::IndexPath &indexPath, bool checked)
{
    TablenFeedMainCell::showChecked(tableView(), indexPath, checked, true);
}
