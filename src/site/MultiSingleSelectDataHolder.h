#pragma once

#include <QList>
#include <QString>

#include <optional>

// One option of the select, radio, checkbox and cascading fields. Filled field by field from
// the site's JSON by the screen that reads it; a key the JSON lacks leaves its field absent.
struct MultiSingleSelectDataHolder {
    // The option's value.
    std::optional<QString> value;
    std::optional<QString> label;
    std::optional<bool> selected;
    // A glyph of the icon font (platform::IconGlyphs).
    std::optional<QString> image;
    // The child options of a cascading field.
    std::optional<QList<MultiSingleSelectDataHolder>> children;
    // The entry a list offers for "no choice" (shown as "none"): it stands for no value
    // whatever its texts say, so an option really valued "None" stays an option.
    bool none = false;
};
