#pragma once

#include "form/fields/ChromeFieldRecord.h"
#include "platform/core/Json.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ViewController.h"
#include "site/CommonValidation.h"
#include "site/MultiSingleSelectDataHolder.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <optional>


// The state every field whose value is chosen among options shares, without any widget:
// the field's identifiers, title, description and required mark, its options as received
// and as records, its add-on rules and their last results, whether the error area shows,
// and the list the field has open. A row's widget, made while the row is on screen, draws
// all of it and hands every change back here, so a row scrolled away and rebuilt shows the
// same and the form can read, check and reset a field that has no widget.
//
// A record dropped while its list is open (the form rebuilt under it) closes the list; the
// list's handlers hold the record weakly and write nothing once it is gone.
class ChoiceField : public ChromeFieldRecord {
    Q_OBJECT
public:
    ChoiceField(const platform::Json &field, const std::optional<platform::Json> &qrCodeURL,
                platform::ViewController *mainController, bool isEdit, const QString &kind);
    ~ChoiceField() override;

    QString fieldId;
    QString projectId;
    QString portalId;
    QString requestTypeId;
    // The field's "descriptionHtml".
    QString fieldDescription;
    // The options as received, and as records in the same order.
    QList<platform::Json> jsonValue;
    QList<MultiSingleSelectDataHolder> arrayValues;
    // The field's "defaultValue" (an empty array when it has none).
    platform::Json defaultValues = platform::Json::array();
    std::optional<platform::Json> qrCodeURL;
    const CommonValidation common;
    // The screen that presents this field's lists on the edit screen.
    QPointer<platform::ViewController> mainController;
    bool isEdit = false;

    // ---- How the field's JSON reads ----
    // The options: the first of "values", "allowedValues", "options" that holds an array.
    static QList<platform::Json> optionsOf(const platform::Json &field);
    // One option: its value from a text "id", else a whole-number "id" or "key" in decimal,
    // else a text "value"; its label from "label", else "value", else "name".
    static MultiSingleSelectDataHolder optionFrom(const platform::Json &entry);
    // A default read like an option, except that a negative "id" or "key" does not count;
    // none for anything but a non-empty object, or when its value is the empty text.
    static std::optional<MultiSingleSelectDataHolder> defaultFrom(const platform::Json &defaultValue);
    // One option of a multi-select, check-box or radio list: its value from a text "id", else a
    // whole-number "key" in decimal, else a text "value" (a numeric "id" is not read); its
    // label from "label", else "value", else "name".
    static MultiSingleSelectDataHolder optionOf(const platform::Json &entry);

    // ---- What the row's widget shows ----
    virtual bool hasChoice() const = 0;
    std::optional<QString> descriptionHtml() const override { return fieldDescription; }
    // The title as shown: a field without one reads "pleaseSelect" while empty.
    QString shownTitle() const;

    // ---- The add-on rules ----
    // Keeps the rules and judges them on the current choice without showing anything; a
    // "required" result makes the field required.
    void setValidations(const QList<platform::Json> &rules);
    // Judges the rules again and shows the outcome (nothing without rules).
    void refreshDynamicValidation() override;

    // ---- The operations every row answers ----
    void requiredField(bool required) override;
    bool checkIfDynamicFieldsValid() override;

    // The list the field has open, if any.
    platform::AlertController *openList() const { return openList_.data(); }

protected:
    // The reading every member shares: identifiers, title, description, required, default,
    // rules. The options are the member's own.
    void readField(const platform::Json &field);
    // The number of chosen options, as the rules count them.
    virtual int selectedCount() const = 0;
    virtual bool isCheckbox() const { return false; }
    // Judges the rules on the current choice; a shown outcome follows it, so a mended
    // choice does not keep its old error.
    void choiceChanged();
    // On the edit screen without its screen nothing can be shown.
    bool canPresent() const { return canPresentPopUps(); }
    bool canPresentPopUps() const override { return !isEdit || mainController; }
    // The empty "selectOption" sheet every option list opens in; on a tablet a popover
    // centred on the root view, without an arrow.
    static platform::AlertController *newOptionsSheet();
    // The field's and its request type's ids, as the option lists take them.
    platform::Json listIdentifiers() const;
    using SameOption = bool (*)(const MultiSingleSelectDataHolder &, const MultiSingleSelectDataHolder &);
    // Each option once, where it first stands: a flagged option that is also a default would
    // otherwise be shown twice and go to the site twice.
    static QList<MultiSingleSelectDataHolder> withoutRepeats(const QList<MultiSingleSelectDataHolder> &options,
                                                             SameOption same);
    // A choice kept from a form the site's answer replaced, as the options offer it now (its
    // current text); none when they no longer hold its value, which the site would refuse or
    // take for another option. Several: those still offered, in their order.
    static std::optional<MultiSingleSelectDataHolder> stillOffered(const QList<MultiSingleSelectDataHolder> &offered,
                                                                   const MultiSingleSelectDataHolder &kept);
    static QList<MultiSingleSelectDataHolder> stillOffered(const QList<MultiSingleSelectDataHolder> &offered,
                                                           const QList<MultiSingleSelectDataHolder> &kept);
    // The options' values as a list; one without a value has nothing to send or compare.
    static platform::Json valueList(const QList<MultiSingleSelectDataHolder> &options);
    using OptionReader = MultiSingleSelectDataHolder (*)(const platform::Json &);
    // What a load of a many-choice field chooses, in order: the choice kept so far, the options
    // flagged selected, then the defaults that describe an option. The first load also lists
    // every option in listed.
    QList<MultiSingleSelectDataHolder> choiceOnLoad(QList<MultiSingleSelectDataHolder> kept, bool isFirstTime,
                                                    OptionReader readOption, OptionReader readDefault,
                                                    QList<MultiSingleSelectDataHolder> &listed) const;
    platform::ViewController *popUpPresenter() const override { return isEdit ? mainController.data() : nullptr; }
    // Presents alert (the edit screen's, or from the window's root); as the field's list, it
    // is closed when the record goes.
    void presentAlert(platform::AlertController *alert, bool isList);
    // Judges the rules on the current choice into dynamicFieldCloudValidation.
    virtual void judge();

private:
    QPointer<platform::AlertController> openList_;
};
