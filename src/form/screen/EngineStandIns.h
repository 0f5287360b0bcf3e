#pragma once

#include "platform/core/Json.h"

#include <optional>
#include <utility>

class CreateFunc;

// The least the create screen needs of the form engine's submission check until the
// engine's own (validateAndCollectValues) is merged: the collected values under
// "requestFieldValues" (or "fields" for an edit), the engine's checks of the shown records,
// and nothing when a check fails.
class EngineStandIns {
public:
    static std::optional<std::pair<platform::Json, platform::Json>> validateAndCollectValues(CreateFunc &engine,
                                                                                            bool isEdit);
};
