#include "form/fields/people/InsightMultiUserPicker.h"

#include "form/engine/UsersSelectionHandler.h"
#include "form/fields/people/InsightObjectDefaults.h"
#include "form/fields/people/UserPickerWidget.h"
#include "platform/ui/Fonts.h"

#include <algorithm>

using platform::Json;

InsightMultiUserPicker::InsightMultiUserPicker(const Json &field, const QString &kind)
    : UserPicker(field, std::nullopt, nullptr, std::nullopt, false, kind), InsightFieldRecord(true),
      insightFieldId(InsightObjectDefaults::fieldIdOf(field)), defaults_(new InsightObjectDefaults(this))
{
    if (field["insight"].isObject())
        insightData = field["insight"];
    requiredField(isRequired());
}

std::optional<UserPicker::Records> InsightMultiUserPicker::kept() const
{
    if (!userAssignedData || !userAssignedData->isArray())
        return std::nullopt;
    Records objects;
    for (const Json &object : userAssignedData->elements())
        if (object.isObject())
            objects.append(UsersSelectionHandler::userRecordFromJson(object));
    return objects;
}

void InsightMultiUserPicker::applyDefaultValue()
{
    if (const std::optional<Records> before = kept()) {
        userPickerArrayDataHolder = *before;
        selectionDidChange(true);
        return;
    }
    defaults_->fetch(insightFieldId, requestTypeId, [this](const InsightObjectDefaults::Records &objects) {
        // Objects the user chose meanwhile stay where they are; the default adds the rest.
        for (const UserPickerDataHolder &object : objects) {
            const bool chosen = std::any_of(userPickerArrayDataHolder.cbegin(), userPickerArrayDataHolder.cend(),
                                            [&](const UserPickerDataHolder &o) { return o.Id && o.Id == object.Id; });
            if (!chosen)
                userPickerArrayDataHolder.append(object);
        }
        selectionDidChange(true);
    });
}

void InsightMultiUserPicker::searchObjects(const std::optional<QString> &parentValue)
{
    parentKeys = parentValue;
    openPopUp();
}

void InsightMultiUserPicker::presentOptionsPopUp()
{
    if (action)
        action(true);
    else
        searchObjects(std::nullopt);
}

void InsightMultiUserPicker::resetView()
{
    const QuietReports quiet(*this);
    // A default still on its way must not refill a field the user or a rule emptied.
    defaults_->fieldChanged();
    userPickerArrayDataHolder = kept().value_or(Records());
    requiredField(isRequired());
    selectionDidChange(true);
    userAssignedData.reset();
}

Json InsightMultiUserPicker::popUpParameters() const
{
    return InsightObjectDefaults::listParameters(definition(), insightFieldId, insightData, parentKeys);
}

QWidget *InsightMultiUserPicker::makeWidget()
{
    return new UserPickerWidget(this, nullptr, platform::Fonts::named(QStringLiteral("Helvetica"), 16));
}
