#include "form/fields/choice/MultiSelectPopUp.h"

#include "form/fields/choice/CheckMarkRows.h"
#include "form/fields/choice/MultiSelect.h"
#include "platform/ui/TableView.h"
#include "ui/TableViewCells.h"

#include <algorithm>

using platform::Json;

MultiSelectPopUp::MultiSelectPopUp(const Options &values, const Json &json, const std::optional<Options> &checkedValues,
                                   Selection selection, QObject *parent)
    : FieldOptionSheet(QStringLiteral("multiSelectPopUp"), Choice::Multiple, values, json, parent),
      selection(std::move(selection)), checkedValues(checkedValues)
{
}

bool MultiSelectPopUp::isChecked(const MultiSingleSelectDataHolder &option) const
{
    if (!checkedValues)
        return false;
    return std::any_of(checkedValues->cbegin(), checkedValues->cend(),
                       [&](const MultiSingleSelectDataHolder &ticked) { return MultiSelect::sameOption(ticked, option); });
}

QLabel *MultiSelectPopUp::markOfRow(int row) const { return CheckMarkRows::markOfRow(tableView(), row); }

void MultiSelectPopUp::showMark(int row, bool checked) { CheckMarkRows::showChecked(tableView(), row, checked); }

QWidget *MultiSelectPopUp::cellForRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    const MultiSingleSelectDataHolder &option = item(indexPath.row);
    return CheckMarkRows::cell(table, option.label.value_or(QString()), isChecked(option));
}

void MultiSelectPopUp::choose(const platform::IndexPath &indexPath)
{
    const MultiSingleSelectDataHolder option = item(indexPath.row);
    if (!checkedValues)
        checkedValues = Options();
    if (!isChecked(option))
        checkedValues->append(option);
    showMark(indexPath.row, true);
    if (selection)
        selection(checkedValues);
}

void MultiSelectPopUp::unchoose(const platform::IndexPath &indexPath)
{
    const MultiSingleSelectDataHolder option = item(indexPath.row);
    if (!checkedValues)
        checkedValues = Options();
    // A value chosen twice goes with one untick.
    checkedValues->removeIf(
        [&](const MultiSingleSelectDataHolder &ticked) { return MultiSelect::sameOption(ticked, option); });
    showMark(indexPath.row, false);
    if (selection)
        selection(checkedValues);
}
