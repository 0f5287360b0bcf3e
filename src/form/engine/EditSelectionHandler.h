#pragma once

#include "form/engine/SelectionHandler.h"

// What the records of an edit form report, recorded in the engine's four value maps only:
// an edit form has no extender values, no conditions and no data-feed refresh. The shapes
// are those the request-editing add-on takes: a priority is one {"id"} object, several
// users one text of ids joined by ",", the reporter goes under "reporter".
class EditSelectionHandler : public SelectionHandler {
public:
    enum class Row { Text, Components, Priority, Reporter, Users, Labels, DueDate };

    EditSelectionHandler(Row row, const Capture &capture);

    void report(const platform::Json &value) override;
    // The record has taken its initial value: what it reports from now on is the user's.
    void installed() { installed_ = true; }
    // The request's own value of a due date (its date) or of the reporter (its account id),
    // which a save leaves out: a row that opens on another one (given by the user before)
    // still tells it apart; before install.
    void startsFrom(const std::optional<QString> &requestsValue)
    {
        untouched_ = requestsValue;
        untouchedKnown_ = true;
    }

private:
    // What the row reported as it opened on the request's own value, a value it shows again
    // being nothing the user gave it.
    void learnOpening(const platform::Json &value);
    void dispatch(const platform::Json &value);
    void reportPriority(const platform::Json &value);
    void reportReporter(const platform::Json &value);
    void reportUsers(const platform::Json &value);
    void reportLabels(const platform::Json &value);
    void reportDueDate(const platform::Json &value);

    Row row_;
    bool installed_ = false;
    // The due date or reporter the request has on the site.
    std::optional<QString> untouched_;
    bool untouchedKnown_ = false;
    bool opened_ = false;
    // Known only where the row opened on the request's value, not on one the user gave before.
    std::optional<platform::Json> opening_;
};
