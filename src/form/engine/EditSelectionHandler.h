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

private:
    void reportPriority(const platform::Json &value);
    void reportReporter(const platform::Json &value);
    void reportUsers(const platform::Json &value);
    void reportLabels(const platform::Json &value);
    void reportDueDate(const platform::Json &value);

    Row row_;
};
