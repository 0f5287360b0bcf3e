#pragma once

#include "form/fields/choice/ChoiceField.h"
#include "site/UserPickerDataHolder.h"

#include <QList>

#include <optional>

class UserPickerPopUp;

// A field that takes several users ("multiuserpicker"), or several asset objects (a
// "cmdbobjectpicker" that takes many). Its value is the chosen records, in chip order, as the
// engine keeps them; the site is searched by the list a tap opens, and the ticks reach the
// field only on "select". A chip's remove button drops its record at once.
//
// Its first value comes when the engine installs its handler: the kept choice when there is
// one (an empty one too), else the defaults ("defaultList" when it is an array, else
// "defaultValue": user objects on a new request, ids on the edit form); it is reported only
// when it is not empty. A reset empties it, defaults too, and reports nothing.
class UserPicker : public ChoiceField {
    Q_OBJECT
public:
    using Records = QList<UserPickerDataHolder>;

    UserPicker(const platform::Json &field, const std::optional<platform::Json> &qrCodeURL,
               platform::ViewController *mainController, const std::optional<Records> &userAssignedData, bool isEdit,
               const QString &kind = QStringLiteral("userPicker"));

    // The chosen records, in chip order.
    Records userPickerArrayDataHolder;
    // The field's defaults as given.
    platform::Json defaultList = platform::Json::array();
    // The choice the form kept from before it was rebuilt; it replaces the defaults.
    std::optional<Records> userAssignedData;

    // One default: a user object on a new request's form, an id text on the edit form.
    static UserPickerDataHolder defaultOf(const platform::Json &entry, bool isEdit);

    bool hasChoice() const override { return !userPickerArrayDataHolder.isEmpty(); }

    void loadValues(bool notify);
    void applyInitialValue(bool notify) override;
    // Shows the choice and, unless it is an empty first load, reports it.
    void selectionDidChange(bool notify);
    // A tap on the field.
    void contentViewPressed();
    // "select" in the list's alert: the ticked list becomes the choice.
    void applyPopUpSelection(const std::optional<Records> &picked);
    // A chip's remove button: its record leaves the choice.
    void deleteChip(int row);

    // The list's parameters: on the edit form what the engine handed over, else the field's
    // JSON with the form's values under "allFieldsValue".
    virtual platform::Json popUpParameters() const;
    void presentOptionsPopUp() override;
    // The list open right now, if any.
    UserPickerPopUp *popUp() const;

    void resetView() override;
    // {"checked": the chosen ids in chip order}.
    platform::Json fieldValues() const override;

    QWidget *makeWidget() override;

protected:
    int selectedCount() const override { return int(userPickerArrayDataHolder.size()); }
    // The list with popUpParameters(), in its "selectOption" sheet with "select" and "cancel".
    void openPopUp();

private:
    platform::Json valueJson() const;

    bool loaded_ = false;
};
