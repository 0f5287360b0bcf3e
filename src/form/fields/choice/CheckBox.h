#pragma once

#include "form/fields/choice/InlineChoiceField.h"

#include <QList>

#include <optional>

// A field that takes several options shown as an open list of check boxes ("checkbox",
// multi-checkbox custom fields). Its value is the checked options as records ({"value",
// "label", ...}) in the order they were checked, an empty list when none is.
//
// Its first value comes when the engine installs its handler: the kept choice when there is
// one, else the options flagged "selected" followed by the defaults, each value once; it is
// reported only when it is not empty. Every tap toggles its row and reports the whole list.
class CheckBox : public InlineChoiceField {
    Q_OBJECT
public:
    using Options = QList<MultiSingleSelectDataHolder>;

    CheckBox(const platform::Json &field, const std::optional<platform::Json> &qrCodeURL,
             const std::optional<Options> &userAssignedData);

    // The checked rows, in the order they were checked.
    Options checkedValues;
    // The choice the form kept from before it was rebuilt; it replaces flags and defaults.
    std::optional<Options> userAssignedData;

    // One entry of "defaultValue": its value as an option's, its label from "label", else
    // "value"; flagged selected.
    static MultiSingleSelectDataHolder defaultOf(const platform::Json &entry);

    bool hasChoice() const override { return !checkedValues.isEmpty(); }
    bool isRowChecked(int row) const override;
    void rowTapped(int row) override;
    ChoiceGlyphs::Role onRole() const override { return ChoiceGlyphs::Role::CheckOn; }
    ChoiceGlyphs::Role offRole() const override { return ChoiceGlyphs::Role::CheckOff; }
    void loadValues(bool isFirstTime, bool notify) override;

    // Back to the flagged and default rows, reported (an empty list too).
    void resetView() override;
    // {"checked": the checked values in order, "allValues": every row's value}.
    platform::Json fieldValues() const override;

protected:
    int selectedCount() const override { return int(checkedValues.size()); }
    bool isCheckbox() const override { return true; }

private:
    bool isChecked(const MultiSingleSelectDataHolder &row) const;
    platform::Json valueJson() const;
};
