#pragma once

#include "form/fields/choice/ChoiceField.h"

#include <QList>

#include <optional>

class MultiSelectPopUp;

// A field that takes several options ("multiselect", multi-select custom fields,
// "components"). Its value is the chosen options as records ({"value", "label", ...}) in
// the order of their chips, an empty list when none is chosen.
//
// Its first value comes when the engine installs its handler: the kept choice when there
// is one (an empty one too), else the options flagged "selected" followed by the defaults,
// each value once; it is reported only when it is not empty. A tap opens the options with a
// tick per row; the ticks reach the field only on "select". A chip's remove button drops
// its option at once.
class MultiSelect : public ChoiceField {
    Q_OBJECT
public:
    using Options = QList<MultiSingleSelectDataHolder>;

    MultiSelect(const platform::Json &field, const std::optional<platform::Json> &qrCodeURL,
                const std::optional<Options> &userAssignedData, platform::ViewController *mainController,
                bool isEdit);

    // The chosen options, in chip order.
    Options multiSelectDataHolder;
    // The choice the form kept from before it was rebuilt; it replaces flags and defaults.
    std::optional<Options> userAssignedData;

    // ---- How the field's JSON reads ----
    // One entry of "defaultValue": its value as an option's, its label from "label", else
    // "name"; flagged selected.
    static MultiSingleSelectDataHolder defaultOf(const platform::Json &entry);
    // Two options are the same when their values are (two without a value are).
    static bool sameOption(const MultiSingleSelectDataHolder &a, const MultiSingleSelectDataHolder &b);

    bool hasChoice() const override { return !multiSelectDataHolder.isEmpty(); }
    bool loaded() const { return loaded_; }

    // The flags, the defaults and the kept choice become the choice.
    void loadValues(bool isFirstTime, bool notify);
    void applyInitialValue(bool notify) override;
    // Shows the choice and, unless it is an empty first load, reports it.
    void selectionDidChange(bool notify);
    // A tap on the field (and on its accessory).
    void contentViewPressed();
    // "select" in the options' alert: the list becomes the choice.
    void applyPickedList(const std::optional<Options> &picked);
    // A chip's remove button: its option leaves the choice.
    void removeChip(int row);

    void presentOptionsPopUp() override;
    // The list open right now, if any.
    MultiSelectPopUp *popUp() const;

    void resetView() override;
    // {"checked": the chosen values in chip order, "allValues": every option's value}.
    platform::Json fieldValues() const override;

    QWidget *makeWidget() override;

protected:
    int selectedCount() const override { return int(multiSelectDataHolder.size()); }

private:
    void setupField(const platform::Json &field);
    platform::Json valueJson() const;

    bool loaded_ = false;
};
