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

    // What the label's chip and row show, and so what the form sends for it: its label,
    // else the text of its HTML; empty when it has neither.
    QString shownText() const
    {
        if (label && !label->isEmpty())
            return *label;
        return html.value_or(QString());
    }
};
