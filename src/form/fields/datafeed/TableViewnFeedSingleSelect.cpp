/*
 * Shows the options of a single choice as table rows, starting from the page the field already
 * holds. A first page goes through applyOptions(), which empties the list and then shares
 * appendOptions() with the later pages, so both follow the same rule for adopting a marked option.
 */
#include "form/fields/datafeed/TableViewnFeedSingleSelect.h"

#include "form/fields/datafeed/TablenFeedMainCell.h"
#include "platform/ui/TableView.h"

TableViewnFeedSingleSelect::TableViewnFeedSingleSelect(const Options &tableArrayValues, const QStringList &names,
                                                       bool more, const platform::Json &json,
                                                       const std::optional<NFeedSelectDataHolder> &checkedValue,
                                                       Selection selection, QObject *parent)
    : SingleSelectnFeedPopUp(QStringLiteral("tableViewnFeedSingleSelect"), tableArrayValues, json, checkedValue,
                             std::move(selection), parent, false)
{
    columnNames = names;
    hasNext = more;
}

void TableViewnFeedSingleSelect::applyOptions(const NFeedOptionPage &page)
{
    tableValue.clear();
    appendOptions(page);
}

void TableViewnFeedSingleSelect::appendOptions(const NFeedOptionPage &page)
{
    tableValue.reserve(tableValue.size() + page.options.size());
    for (const NFeedSelectDataHolder &option : page.options) {
        NFeedSelectDataHolder row = listed(option, false);
        // The row takes the option's whole label, whatever listed() made of it, because
        // cellForRow() pairs its texts with columnNames by position.
        row.label = option.label;
        tableValue.append(row);
        // With no choice yet and options 2 and 5 marked, 2 is adopted and adoptsMarks() then
        // refuses 5. A marked option without an id is passed over.
        if (adoptsMarks() && option.selected == true && row.id)
            checkedValue = row;
    }
}

QWidget *TableViewnFeedSingleSelect::cellForRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    const NFeedSelectDataHolder &option = item(indexPath.row);
    return TablenFeedMainCell::dequeue(table, option.label.value_or(QStringList()), columnNames,
                                       isChosenOption(option), false);
}

void TableViewnFeedSingleSelect::showChecked(const platform::IndexPath &indexPath, bool checked)
{
    TablenFeedMainCell::showChecked(tableView(), indexPath, checked, false);
}
