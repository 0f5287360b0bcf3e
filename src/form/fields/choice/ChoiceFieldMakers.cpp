#include "form/fields/choice/ChoiceFieldMakers.h"

#include "form/engine/CreateFunc.h"
#include "form/engine/FieldViewMakers.h"
#include "form/fields/choice/MultiSelect.h"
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
}
