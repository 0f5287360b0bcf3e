#pragma once

#include "platform/core/Json.h"

#include <QString>

#include <optional>

// What the engine asks of an asset-object field, for one object or several, beside the
// operations every row answers. The field is a FieldRecord as well; it reports the chosen
// object as a user record ({"Id", "anyObject", "displayName", ...}, null when none) or the
// chosen objects as a list of them. The engine finds it among the records by this type, so
// a picker may take its row's look from any record base.
class InsightFieldRecord {
public:
    explicit InsightFieldRecord(bool multiple) : multiple_(multiple) {}
    virtual ~InsightFieldRecord() = default;
    InsightFieldRecord(const InsightFieldRecord &) = delete;
    InsightFieldRecord &operator=(const InsightFieldRecord &) = delete;

    bool isMultiple() const { return multiple_; }

    // The field's Insight configuration entry; before each search the engine sets its
    // "customFieldRequestFields" to the form's current web-form values.
    platform::Json insightData = platform::Json::object();
    // What the field held before the form was built again: one user record, or a list.
    std::optional<platform::Json> userAssignedData;

    // Shows the value from before or, without one, fetches and shows the field's default.
    virtual void applyDefaultValue() {}
    // Searches objects, under the referenced field's value when the field references one.
    virtual void searchObjects(const std::optional<QString> &parentValue) { Q_UNUSED(parentValue) }

private:
    bool multiple_;
};
