#pragma once

#include "form/engine/InsightFieldRecord.h"
#include "form/fields/people/UserPicker.h"

#include <optional>

class InsightObjectDefaults;

// A field that takes several Insight asset objects, shown as chips. As the one-object field,
// it shows nothing until the engine asks for the kept objects or the default, and a reset
// brings the kept objects back once, then empties it. Every change (a "select" in the list,
// a chip removed, the default, a reset) reports the whole list; the engine sends the objects
// by their keys. A default that arrives late adds only objects not chosen yet.
class InsightMultiUserPicker : public UserPicker, public InsightFieldRecord {
    Q_OBJECT
public:
    InsightMultiUserPicker(const platform::Json &field, const QString &kind);

    // What the form kept is the engine's, as it hands it over (the base's own stays unused).
    using InsightFieldRecord::userAssignedData;
    QString insightFieldId;
    std::optional<QString> parentKeys;

    InsightObjectDefaults *defaults() const { return defaults_; }

    void applyInitialValue(bool notify) override { Q_UNUSED(notify) }
    void applyDefaultValue() override;
    void searchObjects(const std::optional<QString> &parentValue) override;
    void presentOptionsPopUp() override;
    void resetView() override;
    platform::Json fieldValues() const override { return FieldRecord::fieldValues(); }
    platform::Json popUpParameters() const override;

    QWidget *makeWidget() override;

private:
    std::optional<Records> kept() const;

    InsightObjectDefaults *defaults_;
};
