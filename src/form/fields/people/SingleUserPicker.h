#pragma once

#include "form/fields/choice/ChoiceField.h"
#include "site/UserPickerDataHolder.h"

#include <optional>

class SingleUserPickerPopUp;

// A field that takes one user ("userpicker"), the reporter, or one asset object (a
// "cmdbobjectpicker" that takes one). Its value is the chosen record as the engine keeps it,
// null when none; the site is searched by the list a tap opens, and a tap in that list
// chooses at once.
//
// Its first value comes when the engine installs its handler: the kept choice when there is
// one, else the field's "defaultObject", else for the reporter the signed-in user; it is
// reported only when there is one. The accessory clears a chosen value or opens the list.
class SingleUserPicker : public ChoiceField {
    Q_OBJECT
public:
    SingleUserPicker(bool reporter, const platform::Json &field, const std::optional<platform::Json> &qrCodeURL,
                     const std::optional<UserPickerDataHolder> &userAssignedData,
                     platform::ViewController *mainController, bool isEdit,
                     const QString &kind = QStringLiteral("singleUserPicker"));

    // The chosen record, if any.
    std::optional<UserPickerDataHolder> singleUserPickerArrayDataHolder;
    std::optional<UserPickerDataHolder> userAssignedData;
    bool reporter = false;
    QString fieldType;
    QString fieldConfigId;
    // The field's "defaultObject" as given.
    platform::Json defaultObject;

    // The signed-in user as a reporter; none when the stored profile names no account.
    static std::optional<UserPickerDataHolder> signedInUser();

    bool hasChoice() const override { return singleUserPickerArrayDataHolder.has_value(); }
    // The name shown: the chosen record's name, its id when the name is empty.
    QString shownValue() const;
    // The address the avatar is loaded from; empty for none. An initial value's address that
    // names a size is used as it is.
    QString avatarAddress() const;

    void applyInitialValue(bool notify) override;
    // Shows the value and, unless it is an empty first load, reports it.
    void valueDidChange(bool notify);
    void contentViewPressed();
    // The accessory: a filled field clears, an empty one opens its list.
    virtual void buttonRemovePressed();
    // A tap in the list: the record becomes the value.
    virtual void choose(const UserPickerDataHolder &chosen);

    // The list's parameters: the field's identifiers and the form's values.
    virtual platform::Json popUpParameters() const;
    void presentOptionsPopUp() override;
    // The list open right now, if any.
    SingleUserPickerPopUp *popUp() const;

    void resetView() override;
    // {"checked": the id; null for a value without one, "" for no value}.
    platform::Json fieldValues() const override;

    QWidget *makeWidget() override;

protected:
    int selectedCount() const override { return hasChoice() ? 1 : 0; }
    // The list with popUpParameters(), in its "selectOption" sheet.
    void openPopUp();

private:
    bool loaded_ = false;
    // Whether the value is the initial one, whose avatar address is kept as given.
    bool initialValue_ = false;
};
