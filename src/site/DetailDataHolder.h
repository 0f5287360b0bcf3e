#pragma once

#include <QString>

#include <optional>

// One participant or organisation chip of the request details. Filled field by field from the
// site's JSON by the screen that reads it; a key the JSON lacks leaves its field absent.
struct DetailDataHolder {
    std::optional<QString> id;
    std::optional<QString> accountId;
    // Name shown.
    std::optional<QString> title;
    // Avatar address.
    std::optional<QString> image;
};
