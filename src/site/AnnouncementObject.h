#pragma once

#include "platform/ui/AttributedString.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// One announcement of a portal or of the help centre. Filled field by field from the site's
// JSON by the screen that reads it; a key the JSON lacks leaves its field absent.
struct AnnouncementObject {
    std::optional<qint64> id;
    // Its kind, such as information, warning or danger.
    std::optional<QString> type;
    std::optional<platform::AttributedString> title;
    std::optional<platform::AttributedString> description;
    // The user may dismiss it.
    std::optional<bool> closeable;
};
