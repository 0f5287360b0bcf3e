#pragma once

#include "form/fields/choice/ChoiceField.h"

#include <QList>
#include <QMap>

#include <optional>

class CascadingPopUp;

// A field whose value is a parent option and one of that parent's child options
// ("cascadingselect", cascading custom fields). Its value is [parent, child] as records
// ({"value", "label"}), the child null when only a parent is chosen; null when nothing is.
//
// Its first value comes when the engine installs its handler: the kept choice, else the
// default, else the options flagged "selected"; it is reported only when there is a parent.
// A tap opens two columns, parents and the chosen parent's children, where every change is
// applied at once. Each column offers a "none" entry, which the field reports as no parent
// (and so no child) or no child: an option whose value reads "None" is a choice like any.
class CascadingPicker : public ChoiceField {
    Q_OBJECT
public:
    using Options = QList<MultiSingleSelectDataHolder>;

    CascadingPicker(const platform::Json &field, const std::optional<platform::Json> &qrCodeURL,
                    const std::optional<Options> &userAssignedData);

    // Key i + 1: the i-th option, whose children start with the "none" entry. Key 0 is the
    // columns' own "none" parent.
    QMap<int, MultiSingleSelectDataHolder> arrayHolder;
    std::optional<MultiSingleSelectDataHolder> parentCascade;
    std::optional<MultiSingleSelectDataHolder> childCascade;
    // The choice the form kept from before it was rebuilt: [parent] or [parent, child].
    std::optional<Options> userAssignedData;
    std::optional<bool> displayed;

    // The entry for no parent or no child, shown as "none".
    static MultiSingleSelectDataHolder noneEntry();

    bool hasChoice() const override;
    // The value line: "parent , child" for a preselected or kept choice, "parent - child"
    // after a pick, the parent's label alone without a child.
    QString shownValue() const { return shownValue_; }
    bool loaded() const { return loaded_; }

    void loadValues(bool isFirstTime, bool notify);
    void applyInitialValue(bool notify) override;
    // Shows the look of the choice and, unless it is an empty first load, reports it.
    void selectionDidChange(bool notify);
    // What the columns report: the "none" parent means no choice, the "none" child no child.
    void applyPicked(const std::optional<MultiSingleSelectDataHolder> &parent,
                     const std::optional<MultiSingleSelectDataHolder> &child);
    // The accessory: a filled field clears, an empty one opens the columns.
    void buttonRemovePressed();
    // A tap on the field opens the columns.
    void contentViewPressed();

    void presentOptionsPopUp() override;
    // The columns open right now, if any.
    CascadingPopUp *popUp() const;

    void resetView() override;
    // {"parentValue", "childValue"}: "" without one, null for one that has no value.
    platform::Json fieldValues() const override;

    QWidget *makeWidget() override;

protected:
    int selectedCount() const override { return parentCascade ? 1 : 0; }
    void judge() override;

private:
    void setupField(const platform::Json &field);
    platform::Json valueJson() const;

    QString shownValue_;
    bool loaded_ = false;
};
