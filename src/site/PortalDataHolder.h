#pragma once

#include <QString>

#include <optional>

// One portal of the help centre. Filled field by field from the site's JSON by the screen that
// reads it; a key the JSON lacks leaves its field absent.
struct PortalDataHolder {
    std::optional<QString> portalId;
    std::optional<QString> projectId;
    std::optional<QString> projectName;
    std::optional<QString> projectKey;
    std::optional<QString> logoUrl;
    std::optional<QString> type;
    std::optional<QString> link;
    std::optional<QString> jsString;
};
