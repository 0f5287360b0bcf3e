#pragma once

#include "form/fields/choice/ChoiceField.h"

#include <optional>

class SingleSelectPopUp;

// A field that takes one option ("select", "priority", select custom fields), and the
// organisation field, which shares the request with one of the user's organisations or
// keeps it private. Its value is the chosen option as a record ({"value", "label", ...}),
// null when nothing is chosen.
//
// Its first value comes when the engine installs its handler: the kept choice, else the
// default, else the last option flagged "selected"; it is reported only when there is one.
// A tap opens the searchable list, where a tap on an option takes it at once.
class SingleSelect : public ChoiceField {
    Q_OBJECT
public:
    // The indent of the value beside the organisation glyph.
    static constexpr int organisationIndent = 38;

    SingleSelect(const platform::Json &field, std::optional<bool> isOrganization,
                 const std::optional<platform::Json> &qrCodeURL,
                 const std::optional<MultiSingleSelectDataHolder> &userAssignedData,
                 platform::ViewController *mainController, bool isEdit);

    std::optional<MultiSingleSelectDataHolder> singleSelectDataHolder;
    // The choice the form kept from before it was rebuilt; it beats flags and defaults.
    std::optional<MultiSingleSelectDataHolder> userAssignedData;
    std::optional<bool> isOrganization;

    bool organisationMode() const { return isOrganization.value_or(false); }
    bool hasChoice() const override { return singleSelectDataHolder.has_value(); }
    // What the value line shows: the choice's label.
    QString shownValue() const { return shownValue_; }
    // The glyph beside the value (organisation mode only), empty for none.
    QString shownImage() const { return shownImage_; }
    int leadingSpaceFromLabelValueToView() const { return leadingSpace_; }
    bool loaded() const { return loaded_; }

    // The options, flags, default and kept choice become the choice.
    void loadValues(bool isFirstTime, bool notify);
    void applyInitialValue(bool notify) override;
    // Shows the look of the choice and, unless it is an empty first load, reports it.
    void selectionDidChange(bool notify);
    // The accessory: a filled field clears, an empty one opens its list.
    void buttonRemovePressed();
    // A tap on the field.
    void contentViewPressed();
    // The option the user tapped in the list.
    void optionChosen(const MultiSingleSelectDataHolder &option);

    void presentOptionsPopUp() override;
    // The list open right now, if any.
    SingleSelectPopUp *popUp() const;

    void resetView() override;
    platform::Json fieldValues() const override;

    // The entry that keeps the request private: the empty value, flagged.
    static MultiSingleSelectDataHolder privateRequestOption();

    QWidget *makeWidget() override;

protected:
    int selectedCount() const override { return hasChoice() ? 1 : 0; }

private:
    void setupField(const platform::Json &field);
    void show(const MultiSingleSelectDataHolder &option);
    platform::Json valueJson() const;

    QString shownValue_;
    QString shownImage_;
    int leadingSpace_ = 0;
    bool loaded_ = false;
};
