#pragma once

#include <QImage>
#include <QString>

#include <optional>

// One entry of the filter menus of the requests list. Filled field by field from the site's
// JSON by the screen that reads it; a key the JSON lacks leaves its field absent.
struct RquestListPickerData {
    std::optional<QString> label;
    std::optional<QString> value;
    std::optional<QImage> image;
    std::optional<QString> imageString;
    std::optional<QString> parentId;
    std::optional<QString> childId;
    std::optional<QString> iconUrl;
};
