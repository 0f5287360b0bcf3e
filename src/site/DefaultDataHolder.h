#pragma once

#include <QString>

#include <optional>

// A generic key and name item of pop-up lists and menus. Filled field by field from the site's
// JSON by the screen that reads it; a key the JSON lacks leaves its field absent.
struct DefaultDataHolder {
    std::optional<QString> key;
    std::optional<QString> id;
    std::optional<QString> name;
    // A glyph of the icon font (platform::IconGlyphs).
    std::optional<QString> imageFontAwsome;
    std::optional<QString> imageURL;
    // What the row starts is on its way already: shown, but not to be chosen until it ends.
    bool waiting = false;
};
