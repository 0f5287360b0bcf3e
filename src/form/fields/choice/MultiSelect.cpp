#include "form/fields/choice/MultiSelect.h"

#include "form/engine/CreateFunc.h"
#include "form/fields/choice/MultiSelectPopUp.h"
#include "form/fields/choice/MultiSelectWidget.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ViewController.h"
#include "site/Bundle.h"
#include "ui/PickerSelectionBox.h"

#include <QPointer>

#include <algorithm>

using platform::Json;

MultiSelect::MultiSelect(const Json &field, const std::optional<Json> &qrCodeURL,
                         const std::optional<Options> &userAssignedData, platform::ViewController *mainController,
                         bool isEdit)
    : ChoiceField(field, qrCodeURL, mainController, isEdit, QStringLiteral("multiSelect")),
      userAssignedData(userAssignedData)
{
    setupField(field);
    requiredField(isRequired());
}

void MultiSelect::setupField(const Json &field)
{
    readField(field);
    jsonValue = optionsOf(field);
    // This field names itself by its label first.
    titleLabel = field["label"].string().value_or(field["name"].string().value_or(QString()));
}

MultiSingleSelectDataHolder MultiSelect::defaultOf(const Json &entry)
{
    MultiSingleSelectDataHolder option = optionOf(entry);
    option.label = entry["label"].string();
    if (!option.label)
        option.label = entry["name"].string();
    option.selected = true;
    return option;
}

bool MultiSelect::sameOption(const MultiSingleSelectDataHolder &a, const MultiSingleSelectDataHolder &b)
{
    return a.value == b.value;
}

void MultiSelect::loadValues(bool isFirstTime, bool notify)
{
    Options chosen = choiceOnLoad(multiSelectDataHolder, isFirstTime, &optionOf, &defaultOf, arrayValues);
    // A kept choice stands for the options still offered; when none of them is, the field
    // is as a fresh form has it.
    if (userAssignedData) {
        const Options left = stillOffered(arrayValues, *userAssignedData);
        if (!left.isEmpty() || userAssignedData->isEmpty())
            chosen = left;
    }
    multiSelectDataHolder = withoutRepeats(chosen, &MultiSelect::sameOption);
    selectionDidChange(notify);
}

void MultiSelect::applyInitialValue(bool notify)
{
    // Only the first load reads the options; a form that installs its handler again keeps
    // the choice the user made since.
    if (loaded_)
        return;
    loaded_ = true;
    loadValues(true, notify);
}

Json MultiSelect::valueJson() const
{
    Json list = Json::array();
    for (const MultiSingleSelectDataHolder &option : multiSelectDataHolder)
        list.append(CreateFunc::optionRecordJson(option));
    return list;
}

void MultiSelect::selectionDidChange(bool notify)
{
    choiceChanged();
    emit presentationChanged();
    setValue(valueJson(), notify || hasChoice());
}

void MultiSelect::contentViewPressed()
{
    if (action)
        action(true);
}

void MultiSelect::applyPickedList(const std::optional<Options> &picked)
{
    multiSelectDataHolder = picked.value_or(Options());
    selectionDidChange(true);
}

void MultiSelect::removeChip(int row)
{
    if (row < 0 || row >= multiSelectDataHolder.size())
        return;
    multiSelectDataHolder.removeAt(row);
    selectionDidChange(true);
}

void MultiSelect::resetView()
{
    // Emptied, not set back to the default (see RadioBox::resetView).
    multiSelectDataHolder.clear();
    userAssignedData.reset();
    choiceChanged();
    emit presentationChanged();
    setValue(valueJson(), false);
}

Json MultiSelect::fieldValues() const
{
    return Json::object().set("checked", valueList(multiSelectDataHolder)).set("allValues", valueList(arrayValues));
}

MultiSelectPopUp *MultiSelect::popUp() const
{
    platform::AlertController *list = openList();
    return list ? qobject_cast<MultiSelectPopUp *>(list->contentViewController()) : nullptr;
}

void MultiSelect::presentOptionsPopUp()
{
    if (!canPresent())
        return;
    auto *alert = newOptionsSheet();
    const Json identifiers = listIdentifiers();
    // Weakly held: a record dropped under its list (the form rebuilt) gets nothing written.
    QPointer<MultiSelect> self(this);
    auto box = PickerSelectionBox<MultiSingleSelectDataHolder>::install(alert, [self](const std::optional<Options> &picked) {
        if (self)
            self->applyPickedList(picked);
    });
    auto *list = new MultiSelectPopUp(arrayValues, identifiers, multiSelectDataHolder,
                                      PickerSelectionBox<MultiSingleSelectDataHolder>::changedHandler(box));
    alert->setContentViewController(list);
    alert->addAction(Bundle::localized(QStringLiteral("cancel")), platform::AlertAction::Style::Cancel);
    presentAlert(alert, true);
}

QWidget *MultiSelect::makeWidget() { return new MultiSelectWidget(this); }
