#pragma once

#include "form/engine/FieldRecord.h"
#include "platform/core/Json.h"

#include <QString>

#include <optional>

// The record of an asset-object field, for one object or several. It reports the chosen
// object as a user record ({"Id", "anyObject", "displayName", ...}, null when none) or the
// chosen objects as a list of them. The picker that searches the site derives from it; this
// base keeps what the engine hands a search and searches nothing itself, so a form whose
// picker is not installed still lays out and sends what it was given.
class InsightFieldRecord : public FieldRecord {
    Q_OBJECT
public:
    InsightFieldRecord(const QString &id, const platform::Json &definition, const QString &kind, bool multiple);

    bool isMultiple() const { return multiple_; }

    // The field's Insight configuration entry; before each search the engine sets its
    // "customFieldRequestFields" to the form's current web-form values.
    platform::Json insightData = platform::Json::object();
    // What the field held before the form was built again: one user record, or a list.
    std::optional<platform::Json> userAssignedData;

    // Shows the value from before or, without one, fetches and shows the field's default.
    virtual void applyDefaultValue();
    // Searches objects, under the referenced field's value when the field references one.
    virtual void searchObjects(const std::optional<QString> &parentValue);

private:
    bool multiple_;
};
