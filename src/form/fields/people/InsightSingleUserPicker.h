#pragma once

#include "form/engine/InsightFieldRecord.h"
#include "form/fields/people/SingleUserPicker.h"

#include <optional>

class InsightObjectDefaults;

// A field that takes one Insight asset object. It shows nothing of its own until the form
// asks: the engine has it show the object kept from before or fetch the field's default, or
// resets it when the field it depends on changes. Every change is reported, none too, and
// the engine sends the object by its key. A tap, and the accessory of an empty field, ask
// the engine to search, which opens the list under the parent field's objects when there is
// one; the accessory of a filled field clears it and forgets the kept object.
class InsightSingleUserPicker : public SingleUserPicker, public InsightFieldRecord {
    Q_OBJECT
public:
    InsightSingleUserPicker(const platform::Json &field, const QString &kind);

    // What the form kept is the engine's, as it hands it over (the base's own stays unused).
    using InsightFieldRecord::userAssignedData;
    // The asset custom field's number, as the add-on's calls take it.
    QString insightFieldId;
    // The keys of the parent's objects of the search being opened; none for a field
    // without a parent.
    std::optional<QString> parentKeys;

    InsightObjectDefaults *defaults() const { return defaults_; }

    // Nothing before the engine asks for the default.
    void applyInitialValue(bool notify) override { Q_UNUSED(notify) }
    void applyDefaultValue() override;
    void searchObjects(const std::optional<QString> &parentValue) override;
    // Opening the list goes through the engine, which knows the parent's objects.
    void presentOptionsPopUp() override;
    void buttonRemovePressed() override;
    void choose(const UserPickerDataHolder &chosen) override;
    // Shows the kept object once; a second reset empties the field.
    void resetView() override;
    platform::Json fieldValues() const override { return FieldRecord::fieldValues(); }
    platform::Json popUpParameters() const override;

private:
    std::optional<UserPickerDataHolder> kept() const;
    void show(const std::optional<UserPickerDataHolder> &value);

    InsightObjectDefaults *defaults_;
};
