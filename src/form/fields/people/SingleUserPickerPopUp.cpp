#include "form/fields/people/SingleUserPickerPopUp.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/TableView.h"
#include "ui/TableViewWithDescription.h"

using platform::Json;

SingleUserPickerPopUp::SingleUserPickerPopUp(const Json &fieldData,
                                             const std::optional<UserPickerDataHolder> &checkedValues,
                                             Selection selection, QObject *parent)
    : PickerSearchSheet(QStringLiteral("singleUserPickerPopUp"), Choice::Single, fieldData, parent),
      selection(std::move(selection)), checkedValues(checkedValues)
{
}

QWidget *SingleUserPickerPopUp::cellForRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    auto *cell = qobject_cast<TableViewWithDescription *>(
        table->dequeueReusableCell(TableViewWithDescription::cellIdentifier()));
    if (!cell)
        cell = new TableViewWithDescription;
    showRecord(cell, row(indexPath.row));
    platform::Accessibility::setChecked(cell, isChosen(indexPath));
    return cell;
}

bool SingleUserPickerPopUp::isChosen(const platform::IndexPath &indexPath) const
{
    return checkedValues && checkedValues->Id && choosable(indexPath) && row(indexPath.row).Id == checkedValues->Id;
}

void SingleUserPickerPopUp::rowsArrived()
{
    // The site's answer carries the chosen user's current name and avatar.
    if (!checkedValues || search().kind() != UserPickerSearch::Kind::Users)
        return;
    for (const UserPickerDataHolder &found : rows()) {
        if (found.Id && found.Id == checkedValues->Id) {
            checkedValues = found;
            return;
        }
    }
}

void SingleUserPickerPopUp::choose(const platform::IndexPath &indexPath)
{
    checkedValues = row(indexPath.row);
    if (selection)
        selection(*checkedValues);
}
