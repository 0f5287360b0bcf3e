#pragma once

#include <QString>
#include <QTextDocumentFragment>
#include <QtGlobal>

#include <optional>

// One announcement of a portal or of the help centre. Filled field by field from the site's
// JSON by the screen that reads it; a key the JSON lacks leaves its field absent.
struct AnnouncementObject {
    std::optional<qint64> id;
    // Its kind, such as information, warning or danger.
    std::optional<QString> type;
    std::optional<QTextDocumentFragment> title;
    std::optional<QTextDocumentFragment> description;
    // The user may dismiss it.
    std::optional<bool> closeable;
};
