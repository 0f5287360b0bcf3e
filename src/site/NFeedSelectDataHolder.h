#pragma once

#include "platform/ui/AttributedString.h"

#include <QString>
#include <QStringList>

#include <optional>

// One option of a data-feed add-on field. Filled field by field from the site's JSON by the
// screen that reads it; a key the JSON lacks leaves its field absent.
struct NFeedSelectDataHolder {
    std::optional<QString> id;
    // One text per column of the option.
    std::optional<QStringList> label;
    std::optional<QString> singleLabel;
    std::optional<platform::AttributedString> attributedString;
    std::optional<bool> selected;
};
