#pragma once

#include <QString>

#include <optional>

// One row of the my-requests list. Filled field by field from the site's JSON by the screen
// that reads it; a key the JSON lacks leaves its field absent.
struct RequestDataHolder {
    // The request key.
    std::optional<QString> issueKey;
    std::optional<QString> createdDate;
    // The summary field's value.
    std::optional<QString> requestFieldValuesSummary;
    // The description field's value.
    std::optional<QString> requestFieldValuesDescription;
    // Icon address of the request type.
    std::optional<QString> requestTypeIcon;
    std::optional<QString> requestTypeName;
    std::optional<QString> currentStatus;
    std::optional<QString> serviceDeskId;
    std::optional<QString> resolution;
    std::optional<QString> iconUrl;
};
