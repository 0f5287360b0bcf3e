#pragma once

#include "platform/ui/AttributedString.h"

#include <QString>
#include <QStringList>

#include <optional>

// One option of a data-feed add-on field. Filled field by field from the site's JSON by the
// screen that reads it; a key the JSON lacks leaves its field absent.
//
// The label's HTML is kept as it came: a reply is read off the main thread, where no rich
// text can be made, and only the options that are shown are rendered (attributedString),
// on the main thread, when first shown. A kept value carries its HTML, so it renders again
// after the form is rebuilt.
struct NFeedSelectDataHolder {
    std::optional<QString> id;
    std::optional<QString> labelHtml;
    // One text per column of the option.
    std::optional<QStringList> label;
    std::optional<QString> singleLabel;
    std::optional<platform::AttributedString> attributedString;
    std::optional<bool> selected;
};
