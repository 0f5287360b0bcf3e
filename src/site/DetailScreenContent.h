#pragma once

#include "platform/core/Json.h"

#include <QString>

#include <optional>

// One field shown on the request details. Filled field by field from the site's JSON by the
// screen that reads it; a key the JSON lacks leaves its field absent.
struct DetailScreenContent {
    std::optional<QString> fieldId;
    std::optional<QString> label;
    // The field's value as the site sent it.
    std::optional<platform::Json> value;
};
