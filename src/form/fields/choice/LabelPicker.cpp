#include "form/fields/choice/LabelPicker.h"

#include "form/engine/LabelsSelectionHandler.h"
#include "form/fields/choice/LabelPickerPopUp.h"
#include "form/fields/choice/LabelPickerWidget.h"
#include "platform/ui/AlertController.h"
#include "site/Bundle.h"
#include "ui/PickerSelectionBox.h"

#include <QPointer>

#include <algorithm>

using platform::Json;

LabelPicker::LabelPicker(const Json &field, const std::optional<Json> &qrCodeURL,
                         const std::optional<Labels> &userAssignedData)
    : ChoiceField(field, qrCodeURL, nullptr, false, QStringLiteral("labelPicker")), userAssignedData(userAssignedData)
{
    setupField(field);
    requiredField(isRequired());
}

void LabelPicker::setupField(const Json &field)
{
    readField(field);
    jsonValue = optionsOf(field);
    // This field names itself by its label first.
    titleLabel = field["label"].string().value_or(field["name"].string().value_or(QString()));
    if (field["defaultList"].isArray())
        defaultList = field["defaultList"];
}

QString LabelPicker::chipText(const LabelPickerDataHolder &label) { return label.shownText(); }

bool LabelPicker::sameLabel(const LabelPickerDataHolder &a, const LabelPickerDataHolder &b)
{
    return chipText(a) == chipText(b);
}

LabelPicker::Labels LabelPicker::withoutRepeats(const Labels &labels)
{
    Labels unique;
    for (const LabelPickerDataHolder &label : labels) {
        if (chipText(label).isEmpty())
            continue;
        const bool seen = std::any_of(unique.cbegin(), unique.cend(),
                                      [&](const LabelPickerDataHolder &kept) { return sameLabel(kept, label); });
        if (!seen)
            unique.append(label);
    }
    return unique;
}

std::optional<LabelPickerDataHolder> LabelPicker::typedLabel(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    LabelPickerDataHolder label;
    label.label = trimmed;
    label.html = trimmed;
    label.selected = false;
    return label;
}

void LabelPicker::loadValues(bool isFirstTime, bool notify)
{
    Q_UNUSED(isFirstTime)
    Labels chips = labelPickerArrayDataHolder;
    for (const Json &entry : std::as_const(jsonValue)) {
        LabelPickerDataHolder option;
        option.label = entry["label"].string();
        if (!option.label)
            option.label = entry["value"].string();
        if (!option.label)
            option.label = entry["name"].string();
        option.selected = entry["selected"].boolean();
        if (option.selected.value_or(false))
            chips.append(option);
    }
    if (defaultValues.isArray()) {
        for (const Json &entry : defaultValues.elements()) {
            LabelPickerDataHolder label;
            label.label = entry["label"].string();
            if (!label.label)
                label.label = entry["name"].string();
            label.selected = true;
            chips.append(label);
        }
    }
    if (defaultList) {
        for (const Json &entry : defaultList->elements()) {
            LabelPickerDataHolder label;
            label.label = entry.string();
            label.html = QString();
            label.selected = false;
            chips.append(label);
        }
    }
    if (userAssignedData)
        chips = *userAssignedData;
    labelPickerArrayDataHolder = withoutRepeats(chips);
    requiredField(isRequired());
    selectionDidChange(notify);
}

void LabelPicker::applyInitialValue(bool notify)
{
    // Only the first load reads the defaults; a form that installs its handler again keeps
    // the labels the user chose since.
    if (loaded_)
        return;
    loaded_ = true;
    loadValues(true, notify);
}

Json LabelPicker::valueJson() const
{
    Json list = Json::array();
    for (const LabelPickerDataHolder &label : labelPickerArrayDataHolder)
        list.append(LabelsSelectionHandler::labelRecordJson(label));
    return list;
}

void LabelPicker::selectionDidChange(bool notify)
{
    choiceChanged();
    emit presentationChanged();
    setValue(valueJson(), notify || hasChoice());
}

void LabelPicker::applyPickedList(const std::optional<Labels> &picked)
{
    labelPickerArrayDataHolder = withoutRepeats(picked.value_or(Labels()));
    selectionDidChange(true);
}

void LabelPicker::removeChip(int row)
{
    if (row < 0 || row >= labelPickerArrayDataHolder.size())
        return;
    labelPickerArrayDataHolder.removeAt(row);
    selectionDidChange(true);
}

void LabelPicker::resetView()
{
    // Emptied, not set back to the default (see RadioBox::resetView).
    labelPickerArrayDataHolder.clear();
    userAssignedData.reset();
    requiredField(isRequired());
    choiceChanged();
    emit presentationChanged();
    setValue(valueJson(), false);
}

Json LabelPicker::fieldValues() const
{
    QStringList checked;
    for (const LabelPickerDataHolder &label : labelPickerArrayDataHolder)
        checked.append(label.label ? *label.label : label.html.value_or(QString()));
    return Json::object().set("checked", Json::fromStringList(checked));
}

LabelPickerPopUp *LabelPicker::popUp() const
{
    platform::AlertController *list = openList();
    return list ? qobject_cast<LabelPickerPopUp *>(list->contentViewController()) : nullptr;
}

void LabelPicker::presentOptionsPopUp()
{
    if (!canPresent())
        return;
    auto *alert = newOptionsSheet();
    // Weakly held: a record dropped under its list (the form rebuilt) gets nothing written.
    QPointer<LabelPicker> self(this);
    auto box = PickerSelectionBox<LabelPickerDataHolder>::install(alert, [self](const std::optional<Labels> &picked) {
        if (self)
            self->applyPickedList(picked);
    });
    QPointer<platform::AlertController> shown(alert);
    auto added = [self, shown](const std::optional<Labels> &checked) {
        if (self)
            self->applyPickedList(checked);
        if (shown)
            shown->dismiss(true);
    };
    auto *list = new LabelPickerPopUp(fieldId, labelPickerArrayDataHolder, portalId, requestTypeId, added,
                                      PickerSelectionBox<LabelPickerDataHolder>::changedHandler(box));
    alert->setContentViewController(list);
    alert->addAction(Bundle::localized(QStringLiteral("cancel")), platform::AlertAction::Style::Cancel);
    presentAlert(alert, true);
}

QWidget *LabelPicker::makeWidget() { return new LabelPickerWidget(this); }
