#pragma once

#include "platform/ui/AttributedString.h"

#include <QString>

#include <optional>

// One knowledge-base search result. Filled field by field from the site's JSON by the screen
// that reads it; a key the JSON lacks leaves its field absent.
struct KnowledgeBaseObject {
    std::optional<QString> id;
    std::optional<QString> title;
    // Address of the article.
    std::optional<QString> url;
    std::optional<QString> portalName;
    // The excerpt.
    std::optional<platform::AttributedString> description;
};
