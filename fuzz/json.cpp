// The JSON reader and the list records' field readers, over whatever a site answers.
#include "FuzzSupport.h"

#include "platform/core/Json.h"
#include "site/JsonFields.h"

using platform::Json;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    bool ok = false;
    const Json json = Json::parse(input, &ok);
    if (!ok)
        return 0;
    // Every value read every way a record reads a field; the walk keeps its own stack so
    // only the reader's depth is on trial.
    QList<Json> pending{json};
    while (!pending.isEmpty()) {
        const Json value = pending.takeLast();
        (void)JsonFields::text(value);
        (void)JsonFields::integer(value);
        (void)JsonFields::boolean(value);
        (void)JsonFields::texts(value);
        (void)JsonFields::value(value);
        (void)value.asText();
        if (value.isObject()) {
            for (const auto &[key, member] : value.members())
                pending.append(member);
        } else if (value.isArray()) {
            pending.append(value.elements());
        }
    }
    // What the app writes back (stored records, request bodies) must read again.
    Json copy = json;
    if (copy.isObject())
        copy.set("fuzz", Json(true));
    for (const QByteArray &written : {json.dump(), json.dumpPretty(), copy.dump()}) {
        bool again = false;
        (void)Json::parse(written, &again);
        if (!again)
            fuzz::broken("written JSON does not read back", written);
    }
    return 0;
}
