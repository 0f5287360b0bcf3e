#include "form/fields/choice/ChoiceFieldMakers.h"

#include "form/engine/CreateFunc.h"
#include "form/engine/FieldViewMakers.h"
#include "form/engine/LabelsSelectionHandler.h"
#include "form/fields/choice/CascadingPicker.h"
#include "form/fields/choice/CheckBox.h"
#include "form/fields/choice/LabelPicker.h"
#include "form/fields/choice/MultiSelect.h"
#include "form/fields/choice/RadioBox.h"
#include "form/fields/choice/SingleSelect.h"

namespace {

using Request = FieldViewMakers::Request;

std::optional<MultiSingleSelectDataHolder> keptOption(const Request &request)
{
    if (!request.kept || !request.kept->isObject())
        return std::nullopt;
    return CreateFunc::optionRecordFromJson(*request.kept);
}

std::optional<QList<MultiSingleSelectDataHolder>> keptOptions(const Request &request)
{
    if (!request.kept || !request.kept->isArray())
        return std::nullopt;
    QList<MultiSingleSelectDataHolder> options;
    for (const platform::Json &record : request.kept->elements())
        options.append(CreateFunc::optionRecordFromJson(record));
    return options;
}

// A cascading choice as kept: [parent] or [parent, child]; a null child keeps the parent alone.
std::optional<QList<MultiSingleSelectDataHolder>> keptPair(const Request &request)
{
    if (!request.kept || !request.kept->isArray())
        return std::nullopt;
    QList<MultiSingleSelectDataHolder> pair;
    for (const platform::Json &record : request.kept->elements()) {
        if (!record.isObject() || pair.size() == 2)
            break;
        pair.append(CreateFunc::optionRecordFromJson(record));
    }
    return pair;
}

// The record is found by the id the form gave it, whatever the JSON says.
platform::Json choiceFieldMakersWithFieldId(const Request &request)
{
    platform::Json field = request.field;
    if (!request.fieldId.isEmpty())
        field.set("fieldId", platform::Json(request.fieldId));
    return field;
}

std::optional<QList<LabelPickerDataHolder>> keptLabels(const Request &request)
{
    if (!request.kept || !request.kept->isArray())
        return std::nullopt;
    QList<LabelPickerDataHolder> labels;
    for (const platform::Json &record : request.kept->elements())
        labels.append(LabelsSelectionHandler::labelRecordFromJson(record));
    return labels;
}

// The suggestions are the request type's: its ids go with the field.
platform::Json withRequestIds(const Request &request)
{
    platform::Json field = choiceFieldMakersWithFieldId(request);
    if (request.portalId)
        field.set("portalId", platform::Json(*request.portalId));
    if (request.requestTypeId)
        field.set("requestTypeId", platform::Json(*request.requestTypeId));
    return field;
}

} // namespace

void ChoiceFieldMakers::install(FieldViewMakers &makers)
{
    makers.install(QStringLiteral("singleSelect"), [](const Request &r) -> std::shared_ptr<FieldRecord> {
        platform::Json field = r.field;
        // The record is found by the id the form gave it, whatever the JSON says.
        if (!r.fieldId.isEmpty())
            field.set("fieldId", platform::Json(r.fieldId));
        return std::make_shared<SingleSelect>(field, r.organisation, std::nullopt, keptOption(r), r.mainController,
                                              r.isEdit);
    });
    makers.install(QStringLiteral("multiSelect"), [](const Request &r) -> std::shared_ptr<FieldRecord> {
        platform::Json field = r.field;
        if (!r.fieldId.isEmpty())
            field.set("fieldId", platform::Json(r.fieldId));
        return std::make_shared<MultiSelect>(field, std::nullopt, keptOptions(r), r.mainController, r.isEdit);
    });
    makers.install(QStringLiteral("radioBox"), [](const Request &r) -> std::shared_ptr<FieldRecord> {
        return std::make_shared<RadioBox>(choiceFieldMakersWithFieldId(r), std::nullopt, keptOption(r));
    });
    makers.install(QStringLiteral("checkBox"), [](const Request &r) -> std::shared_ptr<FieldRecord> {
        return std::make_shared<CheckBox>(choiceFieldMakersWithFieldId(r), std::nullopt, keptOptions(r));
    });
    makers.install(QStringLiteral("cascadingPicker"), [](const Request &r) -> std::shared_ptr<FieldRecord> {
        return std::make_shared<CascadingPicker>(choiceFieldMakersWithFieldId(r), std::nullopt, keptPair(r));
    });
    makers.install(QStringLiteral("labelPicker"), [](const Request &r) -> std::shared_ptr<FieldRecord> {
        return std::make_shared<LabelPicker>(withRequestIds(r), std::nullopt, keptLabels(r));
    });
}
