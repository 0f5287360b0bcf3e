#pragma once

#include "form/fields/choice/InlineChoiceField.h"

#include <optional>

// A field that takes one option shown as an open list of radio buttons ("radio", radio
// custom fields). Its value is the chosen option as a record ({"value", "label", ...}),
// null when nothing, or the "none" row, is chosen.
//
// Its first value comes when the engine installs its handler: the kept choice, else the
// default, else the last option flagged "selected"; it is reported only when there is one.
// A field that is not required ends its rows with one "none" row, the only way back to no
// choice. Every tap reports the tapped row once, the chosen one again too.
class RadioBox : public InlineChoiceField {
    Q_OBJECT
public:
    RadioBox(const platform::Json &field, const std::optional<platform::Json> &qrCodeURL,
             const std::optional<MultiSingleSelectDataHolder> &userAssignedData);

    std::optional<MultiSingleSelectDataHolder> checkedValues;
    // The choice the form kept from before it was rebuilt; it beats flags and defaults.
    std::optional<MultiSingleSelectDataHolder> userAssignedData;

    // The row for no choice: no value, labelled "none".
    static MultiSingleSelectDataHolder noneRow();

    bool hasChoice() const override { return checkedValues.has_value(); }
    bool isRowChecked(int row) const override;
    void rowTapped(int row) override;
    ChoiceGlyphs::Role onRole() const override { return ChoiceGlyphs::Role::RadioOn; }
    ChoiceGlyphs::Role offRole() const override { return ChoiceGlyphs::Role::RadioOff; }
    void loadValues(bool isFirstTime, bool notify) override;

    // Marks the title; an optional field offers the "none" row (once, however often told).
    void requiredField(bool required) override;
    // Back to the flagged or default choice, reported.
    void resetView() override;
    // {"checked": the choice's value, or "" for none}.
    platform::Json fieldValues() const override;

protected:
    int selectedCount() const override;

private:
    platform::Json valueJson() const;
};
