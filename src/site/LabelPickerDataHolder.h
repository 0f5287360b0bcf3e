#pragma once

#include <QString>

#include <optional>

// One label of the labels field. Filled field by field from the site's JSON by the screen that
// reads it; a key the JSON lacks leaves its field absent.
struct LabelPickerDataHolder {
    std::optional<QString> label;
    // The label as HTML.
    std::optional<QString> html;
    std::optional<bool> selected;
};
