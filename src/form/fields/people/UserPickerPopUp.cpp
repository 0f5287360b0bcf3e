#include "form/fields/people/UserPickerPopUp.h"

#include "form/fields/choice/CheckMarkRows.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/TableView.h"
#include "ui/PickerSelectionBox.h"
#include "ui/TableViewCells.h"

#include <algorithm>

using platform::Json;

UserPickerPopUp::UserPickerPopUp(const Json &fieldData, const Records &checkedValues, Selection selection,
                                 QObject *parent)
    : PickerSearchSheet(QStringLiteral("userPickerPopUp"), Choice::Multiple, fieldData, parent),
      selection(std::move(selection)), checkedValues(checkedValues)
{
}

UserPickerPopUp *UserPickerPopUp::setUserPickerPopUp(platform::AlertController *alert, const Json &fieldData,
                                                     const Records &checkedValues, Selection selection)
{
    auto box = PickerSelectionBox<UserPickerDataHolder>::install(alert, std::move(selection));
    auto *list = new UserPickerPopUp(fieldData, checkedValues,
                                     PickerSelectionBox<UserPickerDataHolder>::changedHandler(box));
    alert->setContentViewController(list);
    return list;
}

bool UserPickerPopUp::isChecked(const UserPickerDataHolder &row) const
{
    return row.Id && std::any_of(checkedValues.cbegin(), checkedValues.cend(),
                                 [&](const UserPickerDataHolder &checked) { return checked.Id == row.Id; });
}

QWidget *UserPickerPopUp::cellForRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    auto *cell = qobject_cast<TableViewCells *>(table->dequeueReusableCell(TableViewCells::cellIdentifier()));
    if (!cell)
        cell = new TableViewCells;
    showRecord(cell, row(indexPath.row));
    CheckMarkRows::showMark(cell, isChecked(row(indexPath.row)));
    return cell;
}

bool UserPickerPopUp::isChosen(const platform::IndexPath &indexPath) const
{
    return choosable(indexPath) && isChecked(row(indexPath.row));
}

void UserPickerPopUp::showMark(int index, bool checked)
{
    if (auto *cell = qobject_cast<TableViewCells *>(tableView()->cellForRow({0, index})))
        CheckMarkRows::showMark(cell, checked);
}

void UserPickerPopUp::choose(const platform::IndexPath &indexPath)
{
    const UserPickerDataHolder chosen = row(indexPath.row);
    if (!isChecked(chosen))
        checkedValues.append(chosen);
    showMark(indexPath.row, true);
    if (selection)
        selection(checkedValues);
}

void UserPickerPopUp::unchoose(const platform::IndexPath &indexPath)
{
    const UserPickerDataHolder unticked = row(indexPath.row);
    checkedValues.removeIf([&](const UserPickerDataHolder &checked) { return checked.Id == unticked.Id; });
    showMark(indexPath.row, false);
    if (selection)
        selection(checkedValues);
}
