#pragma once

#include "platform/core/Json.h"

#include <QString>

#include <optional>

// One request-type entry of the my-requests filters. Filled field by field from the site's
// JSON by the screen that reads it; a key the JSON lacks leaves its field absent.
struct RequestFilterDataHolder {
    std::optional<QString> parentId;
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> icon;
    // The request types under this entry.
    std::optional<platform::Json> requestTypes;
};
