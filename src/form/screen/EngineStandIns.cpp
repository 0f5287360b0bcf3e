/*
 * Checks the form engine's collected input before a submission. If every check passes, the result
 * is a pair: first the REST parameters, then the web form's.
 */
#include "form/screen/EngineStandIns.h"

#include "form/engine/CreateFunc.h"

using platform::Json;

std::optional<std::pair<Json, Json>> EngineStandIns::validateAndCollectValues(CreateFunc &engine, bool isEdit)
{
    bool valid = true;
    const bool cloud = Common::isCloudSite(engine.entityInfo && engine.entityInfo->url ? *engine.entityInfo->url
                                                                                       : QString());
    for (const FieldRecordList::Record &record : engine.records()) {
        if (record->isHidden())
            continue;
        // Every shown record is asked, so each shows its own mark.
        if (cloud && !record->checkIfDynamicFieldsValid())
            valid = false;
        // An unreadable value blocks the submission on cloud and server sites alike, but a hidden
        // record was skipped above and cannot block it.
        if (engine.unreadableValueFieldIds().contains(record->id()))
            valid = false;
    }
    if (!cloud) {
        for (const QString &id : engine.dynamicRequiredFieldsIDServer)
            if (!engine.paramArrayWithWebApi.contains(id))
                valid = false;
    }
    if (!valid)
        return std::nullopt;
    // The engine's own paramArray is changed here, and only after all checks passed; a refused
    // submission leaves it as it was.
    engine.paramArray.set(isEdit ? "fields" : "requestFieldValues", engine.dictionary);
    return std::make_pair(engine.paramArray, engine.paramArrayWithWebApi);
}
