#pragma once

#include "platform/core/Json.h"
#include "platform/ui/AttributedString.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// One request type of a portal. Filled field by field from the site's JSON by the screen that
// reads it; a key the JSON lacks leaves its field absent.
struct RequestListDataHolder {
    // The request type's introduction.
    std::optional<platform::AttributedString> introHtml;
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> callToAction;
    std::optional<QString> icon;
    std::optional<QString> url;
    // The request-type group.
    std::optional<qint64> groups;
    // The request type's JSON.
    std::optional<platform::Json> jsonData;
    std::optional<QString> portalName;
    std::optional<QString> portalId;
    std::optional<bool> collapsed;
};
