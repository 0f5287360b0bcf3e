// The extender add-on's condition tables of a cloud form, judged against a form whose fields
// report values of any shape, and the number reader the rules compare with.
// Input: JSON {"conditions": {"<field id>": [[condition, ...], ...]}, "fields": {"<id>": values}}.
#include "FuzzSupport.h"

#include "form/engine/ExtenderConditions.h"
#include "form/engine/FieldRecord.h"
#include "form/engine/FieldRecordList.h"
#include "form/engine/TextSelectionHandler.h"
#include "platform/core/Json.h"

#include <memory>

using platform::Json;

namespace {

// A field that reports whatever values the input gives it, and empties them when reset.
class ReportingRecord : public FieldRecord {
public:
    ReportingRecord(const QString &id, const Json &values) : FieldRecord(id), values(values) {}
    Json values;
    Json fieldValues() const override { return values; }
    void resetView() override { values = Json::object(); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    bool ok = false;
    const Json input = Json::parse(fuzz::bytes(data, size), &ok);
    if (!ok)
        return 0;

    FieldRecordList form;
    int index = 0;
    for (const auto &[id, values] : input["fields"].members()) {
        auto record = std::make_shared<ReportingRecord>(id, values);
        record->setHidden(values["hidden"].boolValue());
        form.append(record);
        if (++index == 64)
            break;
    }
    ExtenderConditions::Table table;
    for (const auto &[id, groups] : input["conditions"].members()) {
        const std::optional<QList<Json>> list =
            groups.isArray() ? std::optional<QList<Json>>(groups.elements()) : std::nullopt;
        table.insert(id, list);
        (void)ExtenderConditions::targetIds(list);
        (void)ExtenderConditions::isHiddenByExtenderConditions(list, form);
    }
    ExtenderConditions::applyExtenderConditions(table, form);

    for (const Json &value : input["numbers"].elements())
        (void)TextSelectionHandler::readNumber(value.stringValue());
    return 0;
}
