#include "form/fields/choice/CheckBox.h"

#include "form/engine/CreateFunc.h"

#include <algorithm>

using platform::Json;

CheckBox::CheckBox(const Json &field, const std::optional<Json> &qrCodeURL, const std::optional<Options> &userAssignedData)
    : InlineChoiceField(field, qrCodeURL, QStringLiteral("checkBox")), userAssignedData(userAssignedData)
{
    setupField(field);
}

MultiSingleSelectDataHolder CheckBox::defaultOf(const Json &entry)
{
    MultiSingleSelectDataHolder option = optionOf(entry);
    option.label = entry["label"].string();
    if (!option.label)
        option.label = entry["value"].string();
    option.selected = true;
    return option;
}

void CheckBox::loadValues(bool isFirstTime, bool notify)
{
    Options chosen = choiceOnLoad(checkedValues, isFirstTime, &optionOf, &defaultOf, checkBoxArray);
    // A kept choice stands for the options still offered; when none of them is, the field
    // is as a fresh form has it.
    if (userAssignedData) {
        const Options left = stillOffered(checkBoxArray, *userAssignedData);
        if (!left.isEmpty() || userAssignedData->isEmpty())
            chosen = left;
    }
    checkedValues = withoutRepeats(chosen, &InlineChoiceField::sameRow);
    choiceChanged();
    setValue(valueJson(), selection && (notify || hasChoice()));
    requiredField(isRequired());
}

Json CheckBox::valueJson() const
{
    Json list = Json::array();
    for (const MultiSingleSelectDataHolder &option : checkedValues)
        list.append(CreateFunc::optionRecordJson(option));
    return list;
}

bool CheckBox::isChecked(const MultiSingleSelectDataHolder &row) const
{
    return std::any_of(checkedValues.cbegin(), checkedValues.cend(),
                       [&](const MultiSingleSelectDataHolder &checked) { return sameRow(checked, row); });
}

bool CheckBox::isRowChecked(int row) const
{
    return row >= 0 && row < checkBoxArray.size() && isChecked(checkBoxArray.at(row));
}

void CheckBox::rowTapped(int row)
{
    if (row < 0 || row >= checkBoxArray.size())
        return;
    const MultiSingleSelectDataHolder tapped = checkBoxArray.at(row);
    if (isChecked(tapped))
        checkedValues.removeIf([&](const MultiSingleSelectDataHolder &checked) { return sameRow(checked, tapped); });
    else
        checkedValues.append(tapped);
    choiceChanged();
    emit presentationChanged();
    setValue(valueJson(), true);
}

void CheckBox::resetView()
{
    // Emptied, not set back to the default (see RadioBox::resetView).
    checkedValues.clear();
    userAssignedData.reset();
    choiceChanged();
    emit presentationChanged();
    setValue(valueJson(), false);
    requiredField(isRequired());
}

Json CheckBox::fieldValues() const
{
    return Json::object().set("checked", valueList(checkedValues)).set("allValues", valueList(checkBoxArray));
}
