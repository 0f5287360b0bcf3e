#pragma once

#include "form/fields/choice/ChoiceField.h"
#include "site/LabelPickerDataHolder.h"

#include <QList>

#include <optional>

class LabelPickerPopUp;

// A labels field ("labelpicker", the system "labels", labels custom fields): any number of
// free-text labels, shown as chips. Its value is the chips as label records ({"label",
// "html", "selected"}) in chip order, an empty list when there are none.
//
// Its first value comes when the engine installs its handler: the options flagged
// "selected", then the "defaultValue" entries, then the "defaultList" texts, or instead of
// all of them the labels the form kept from before it was rebuilt (an empty list too); it
// is reported when there are chips. Each text is one chip, where it first stands. A tap
// opens the site's suggestions; the ticks reach the field on "select", a typed label with
// the add button. A chip's remove button drops it at once.
class LabelPicker : public ChoiceField {
    Q_OBJECT
public:
    using Labels = QList<LabelPickerDataHolder>;

    LabelPicker(const platform::Json &field, const std::optional<platform::Json> &qrCodeURL,
                const std::optional<Labels> &userAssignedData);

    // The chips, in the order shown.
    Labels labelPickerArrayDataHolder;
    // The field's "defaultList" when it is an array.
    std::optional<platform::Json> defaultList;
    // The labels the form kept from before it was rebuilt; they replace all others.
    std::optional<Labels> userAssignedData;

    // ---- How labels read ----
    // What a chip shows: its label, or its html when the label is empty or absent.
    static QString chipText(const LabelPickerDataHolder &label);
    // Two records are one label when they show the same text.
    static bool sameLabel(const LabelPickerDataHolder &a, const LabelPickerDataHolder &b);
    // Each text once, where it first stands; a record without any text has nothing to show
    // or send and is left out.
    static Labels withoutRepeats(const Labels &labels);
    // A label the user typed, trimmed; none for a blank text.
    static std::optional<LabelPickerDataHolder> typedLabel(const QString &text);

    bool hasChoice() const override { return !labelPickerArrayDataHolder.isEmpty(); }
    bool loaded() const { return loaded_; }

    // The flags, the defaults, the default list and the kept labels become the chips.
    void loadValues(bool isFirstTime, bool notify);
    void applyInitialValue(bool notify) override;
    // Shows the chips and, unless it is an empty first load, reports them.
    void selectionDidChange(bool notify);
    // "select" in the suggestions' alert, or a typed label: the list becomes the chips.
    void applyPickedList(const std::optional<Labels> &picked);
    // A chip's remove button: its label goes at once.
    void removeChip(int row);

    // The suggestions in the "selectOption" sheet, from a tap on the field.
    void presentOptionsPopUp() override;
    // The suggestions open right now, if any.
    LabelPickerPopUp *popUp() const;

    void resetView() override;
    // {"checked": each chip's label, else its html, else ""}.
    platform::Json fieldValues() const override;

    QWidget *makeWidget() override;

protected:
    int selectedCount() const override { return int(labelPickerArrayDataHolder.size()); }

private:
    void setupField(const platform::Json &field);
    platform::Json valueJson() const;

    bool loaded_ = false;
};
