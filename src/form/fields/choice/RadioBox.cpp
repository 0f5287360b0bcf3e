#include "form/fields/choice/RadioBox.h"

#include "form/engine/CreateFunc.h"
#include "site/Bundle.h"

#include <algorithm>

using platform::Json;

RadioBox::RadioBox(const Json &field, const std::optional<Json> &qrCodeURL,
                   const std::optional<MultiSingleSelectDataHolder> &userAssignedData)
    : InlineChoiceField(field, qrCodeURL, QStringLiteral("radioBox")), userAssignedData(userAssignedData)
{
    setupField(field);
}

MultiSingleSelectDataHolder RadioBox::noneRow()
{
    MultiSingleSelectDataHolder row;
    row.label = Bundle::localized(QStringLiteral("none"));
    row.none = true;
    return row;
}

void RadioBox::loadValues(bool isFirstTime, bool notify)
{
    for (const Json &entry : std::as_const(jsonValue)) {
        const MultiSingleSelectDataHolder row = optionOf(entry);
        if (isFirstTime)
            checkBoxArray.append(row);
        if (row.selected && *row.selected)
            checkedValues = row;
    }
    if (defaultValues.isObject() && defaultValues.size() > 0) {
        MultiSingleSelectDataHolder fallback = optionOf(defaultValues);
        fallback.selected = true;
        checkedValues = fallback;
    }
    // A kept choice the options no longer hold leaves the field as a fresh form has it.
    if (userAssignedData) {
        if (const std::optional<MultiSingleSelectDataHolder> kept = stillOffered(checkBoxArray, *userAssignedData))
            checkedValues = kept;
    }
    choiceChanged();
    setValue(valueJson(), selection && (notify || hasChoice()));
    requiredField(isRequired());
}

Json RadioBox::valueJson() const
{
    if (!checkedValues || checkedValues->none)
        return Json();
    return CreateFunc::optionRecordJson(*checkedValues);
}

bool RadioBox::isRowChecked(int row) const
{
    return checkedValues && row >= 0 && row < checkBoxArray.size() && sameRow(*checkedValues, checkBoxArray.at(row));
}

void RadioBox::rowTapped(int row)
{
    if (row < 0 || row >= checkBoxArray.size())
        return;
    checkedValues = checkBoxArray.at(row);
    choiceChanged();
    emit presentationChanged();
    setValue(valueJson(), true);
}

void RadioBox::requiredField(bool required)
{
    if (!required) {
        const bool offered = std::any_of(checkBoxArray.cbegin(), checkBoxArray.cend(),
                                         [](const MultiSingleSelectDataHolder &row) { return row.none; });
        if (!offered)
            checkBoxArray.append(noneRow());
    }
    ChoiceField::requiredField(required);
}

void RadioBox::resetView()
{
    // Emptied, not set back to the default: the engine empties a field it hides, and what it
    // sends follows from there.
    checkedValues.reset();
    userAssignedData.reset();
    choiceChanged();
    emit presentationChanged();
    setValue(valueJson(), false);
    requiredField(isRequired());
}

Json RadioBox::fieldValues() const
{
    const bool valued = checkedValues && !checkedValues->none && checkedValues->value;
    return Json::object().set("checked", Json(valued ? *checkedValues->value : QString()));
}

int RadioBox::selectedCount() const
{
    return checkedValues && !checkedValues->none && checkedValues->value ? 1 : 0;
}
