#include "form/fields/people/InsightSingleUserPicker.h"

#include "form/engine/UsersSelectionHandler.h"
#include "form/fields/people/InsightObjectDefaults.h"

using platform::Json;

InsightSingleUserPicker::InsightSingleUserPicker(const Json &field, const QString &kind)
    : SingleUserPicker(false, field, std::nullopt, std::nullopt, nullptr, false, kind), InsightFieldRecord(false),
      insightFieldId(InsightObjectDefaults::fieldIdOf(field)), defaults_(new InsightObjectDefaults(this))
{
    if (field["insight"].isObject())
        insightData = field["insight"];
    // A required field shows its mark from the start, whether or not the site sends rules.
    requiredField(isRequired());
}

std::optional<UserPickerDataHolder> InsightSingleUserPicker::kept() const
{
    if (!userAssignedData || !userAssignedData->isObject())
        return std::nullopt;
    return UsersSelectionHandler::userRecordFromJson(*userAssignedData);
}

void InsightSingleUserPicker::show(const std::optional<UserPickerDataHolder> &value)
{
    singleUserPickerArrayDataHolder = value;
    valueDidChange(true);
}

void InsightSingleUserPicker::applyDefaultValue()
{
    if (const std::optional<UserPickerDataHolder> before = kept()) {
        show(before);
        return;
    }
    defaults_->fetch(insightFieldId, requestTypeId, [this](const InsightObjectDefaults::Records &objects) {
        // The last object of the answer is the default.
        show(objects.isEmpty() ? singleUserPickerArrayDataHolder : std::optional(objects.last()));
    });
}

void InsightSingleUserPicker::searchObjects(const std::optional<QString> &parentValue)
{
    parentKeys = parentValue;
    openPopUp();
}

void InsightSingleUserPicker::presentOptionsPopUp()
{
    if (action)
        action(true);
    else
        searchObjects(std::nullopt);
}

void InsightSingleUserPicker::buttonRemovePressed()
{
    // A cleared field forgets the kept object too, or the reset would bring it back.
    if (hasChoice())
        userAssignedData.reset();
    SingleUserPicker::buttonRemovePressed();
}

void InsightSingleUserPicker::choose(const UserPickerDataHolder &chosen)
{
    defaults_->fieldChanged();
    SingleUserPicker::choose(chosen);
}

void InsightSingleUserPicker::resetView()
{
    const QuietReports quiet(*this);
    defaults_->fieldChanged();
    requiredField(isRequired());
    show(kept());
    userAssignedData.reset();
}

Json InsightSingleUserPicker::popUpParameters() const
{
    return InsightObjectDefaults::listParameters(definition(), insightFieldId, insightData, parentKeys);
}
