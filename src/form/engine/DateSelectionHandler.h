#pragma once

#include "form/engine/SelectionHandler.h"

#include <optional>

// The date or date-and-time of a date field: the value the site reads ("yyyy-MM-dd", or the
// moment with its offset) and the text the field shows, which the web form takes. The
// record reports {"value": text, "text": shown text} (or [value, shown]); a missing half
// means no date.
class DateSelectionHandler : public SelectionHandler {
public:
    explicit DateSelectionHandler(const Capture &capture);

    void selected(const std::optional<QString> &value, const std::optional<QString> &shownText);
    void report(const platform::Json &value) override;

    QString extenderFieldKind() const;
};
