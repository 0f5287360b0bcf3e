#include "form/fields/choice/CascadingPicker.h"

#include "form/engine/CreateFunc.h"
#include "form/fields/choice/CascadingPickerWidget.h"
#include "form/fields/choice/CascadingPopUp.h"
#include "platform/ui/AlertController.h"
#include "site/Bundle.h"

#include <QPointer>

using platform::Json;

namespace {

std::optional<QString> cascadingPickerLabelOf(const Json &entry, bool withName)
{
    if (const std::optional<QString> label = entry["label"].string())
        return label;
    if (const std::optional<QString> value = entry["value"].string())
        return value;
    return withName ? entry["name"].string() : std::nullopt;
}

std::optional<QString> cascadingPickerValueOf(const Json &entry)
{
    if (const std::optional<QString> id = entry["id"].string())
        return id;
    return entry["value"].string();
}

MultiSingleSelectDataHolder entryOf(const Json &entry, bool withName)
{
    MultiSingleSelectDataHolder option;
    option.value = cascadingPickerValueOf(entry);
    option.label = cascadingPickerLabelOf(entry, withName);
    option.selected = entry["selected"].boolean();
    return option;
}

bool flagged(const Json &entry)
{
    const std::optional<bool> selected = entry["selected"].boolean();
    return selected && *selected;
}

// The shown text of a record: its label, else its value.
QString shown(const MultiSingleSelectDataHolder &option)
{
    return option.label.value_or(option.value.value_or(QString()));
}

QString joined(const MultiSingleSelectDataHolder &parent, const std::optional<MultiSingleSelectDataHolder> &child,
               const QString &separator)
{
    return child ? shown(parent) + separator + shown(*child) : shown(parent);
}

} // namespace

CascadingPicker::CascadingPicker(const Json &field, const std::optional<Json> &qrCodeURL,
                                 const std::optional<Options> &userAssignedData)
    : ChoiceField(field, qrCodeURL, nullptr, false, QStringLiteral("cascadingPicker")),
      userAssignedData(userAssignedData)
{
    setupField(field);
}

void CascadingPicker::setupField(const Json &field)
{
    readField(field);
    jsonValue = optionsOf(field);
    displayed = field["displayed"].boolean();
    titleLabel = field["label"].string().value_or(field["name"].string().value_or(QString()));
}

MultiSingleSelectDataHolder CascadingPicker::noneEntry()
{
    MultiSingleSelectDataHolder entry;
    entry.label = Bundle::localized(QStringLiteral("none"));
    entry.selected = false;
    entry.none = true;
    return entry;
}

bool CascadingPicker::hasChoice() const
{
    return (parentCascade && parentCascade->value) || (childCascade && childCascade->value);
}

void CascadingPicker::judge()
{
    dynamicFieldCloudValidation =
        common.validateCascadingSelect(validations.elements(), parentCascade, childCascade.has_value());
}

void CascadingPicker::loadValues(bool isFirstTime, bool notify)
{
    for (int i = 0; i < jsonValue.size(); ++i) {
        const Json &entry = jsonValue.at(i);
        MultiSingleSelectDataHolder parent = entryOf(entry, true);
        const Json children = entry["children"];
        if (isFirstTime) {
            Options list{noneEntry()};
            if (children.isArray())
                for (const Json &child : children.elements())
                    list.append(entryOf(child, false));
            MultiSingleSelectDataHolder withChildren = parent;
            withChildren.children = list;
            arrayHolder.insert(i + 1, withChildren);
        }
        if (!flagged(entry))
            continue;
        // A child belongs to its parent: a later flagged parent drops an earlier one's child.
        parentCascade = parent;
        childCascade.reset();
        for (const Json &child : children.elements()) {
            if (!flagged(child))
                continue;
            childCascade = entryOf(child, true);
            break;
        }
        shownValue_ = joined(*parentCascade, childCascade, QStringLiteral(" , "));
    }
    if (defaultValues.isArray() && defaultValues.size() > 0) {
        const Json first = defaultValues[0];
        MultiSingleSelectDataHolder parent;
        parent.value = first["value"].string();
        parent.label = cascadingPickerLabelOf(first, false);
        if (parent.value) {
            parentCascade = parent;
            childCascade.reset();
            const Json child = first["children"][0];
            if (child.isObject() && child["value"].string()) {
                MultiSingleSelectDataHolder option;
                option.value = child["value"].string();
                option.label = cascadingPickerLabelOf(child, false);
                childCascade = option;
            }
            shownValue_ = joined(parent, childCascade, QStringLiteral(" , "));
        }
    }
    // A kept pair stands while the options still hold its parent (and its child under that
    // parent); otherwise the field is as a fresh form has it.
    std::optional<MultiSingleSelectDataHolder> keptParent;
    std::optional<MultiSingleSelectDataHolder> keptChild;
    bool keptStands = false;
    if (userAssignedData && !userAssignedData->isEmpty()) {
        for (const MultiSingleSelectDataHolder &offered : std::as_const(arrayHolder)) {
            keptParent = stillOffered({offered}, userAssignedData->first());
            if (!keptParent)
                continue;
            keptStands = userAssignedData->size() < 2;
            if (!keptStands) {
                keptChild = stillOffered(offered.children.value_or(Options()), userAssignedData->at(1));
                keptStands = keptChild.has_value();
            }
            break;
        }
    }
    if (keptStands) {
        parentCascade = keptParent;
        // A parent kept alone has no child: whatever the flags chose belongs to another parent.
        childCascade = keptChild;
        shownValue_ = joined(*parentCascade, childCascade, QStringLiteral(" , "));
    }
    requiredField(isRequired());
    selectionDidChange(notify);
}

void CascadingPicker::applyInitialValue(bool notify)
{
    // Only the first load builds the options; a form that installs its handler again keeps
    // the choice the user made since.
    if (loaded_)
        return;
    loaded_ = true;
    loadValues(true, notify);
}

Json CascadingPicker::valueJson() const
{
    if (!parentCascade)
        return Json();
    return Json::array()
        .append(CreateFunc::optionRecordJson(*parentCascade))
        .append(childCascade ? CreateFunc::optionRecordJson(*childCascade) : Json());
}

void CascadingPicker::selectionDidChange(bool notify)
{
    if (!hasChoice())
        shownValue_.clear();
    choiceChanged();
    emit presentationChanged();
    setValue(valueJson(), selection && (notify || parentCascade));
}

void CascadingPicker::applyPicked(const std::optional<MultiSingleSelectDataHolder> &parent,
                                  const std::optional<MultiSingleSelectDataHolder> &child)
{
    if (!parent || parent->none) {
        parentCascade.reset();
        childCascade.reset();
    } else {
        MultiSingleSelectDataHolder chosen = *parent;
        chosen.children.reset();
        parentCascade = chosen;
        childCascade = child && !child->none ? child : std::nullopt;
        shownValue_ = joined(chosen, childCascade, QStringLiteral(" - "));
    }
    selectionDidChange(true);
}

void CascadingPicker::resetView()
{
    const QuietReports quiet(*this);
    parentCascade.reset();
    childCascade.reset();
    userAssignedData.reset();
    selectionDidChange(true);
}

void CascadingPicker::buttonRemovePressed()
{
    if (hasChoice())
        clearByUser();
    else
        presentOptionsPopUp();
}

void CascadingPicker::contentViewPressed() { presentOptionsPopUp(); }

Json CascadingPicker::fieldValues() const
{
    const auto cascadingPickerValueOf = [](const std::optional<MultiSingleSelectDataHolder> &option) {
        if (!option)
            return Json(QString());
        return option->value ? Json(*option->value) : Json();
    };
    return Json::object().set("parentValue", cascadingPickerValueOf(parentCascade)).set("childValue", cascadingPickerValueOf(childCascade));
}

CascadingPopUp *CascadingPicker::popUp() const
{
    platform::AlertController *list = openList();
    return list ? qobject_cast<CascadingPopUp *>(list->contentViewController()) : nullptr;
}

void CascadingPicker::presentOptionsPopUp()
{
    auto *alert = newOptionsSheet();
    // This list is titled, not explained.
    alert->setMessage(QString());
    alert->setAlertTitle(Bundle::localized(QStringLiteral("selectOption")));
    auto *columns = new CascadingPopUp;
    columns->arrayHolder = arrayHolder;
    // Weakly held: a record dropped under its list (the form rebuilt) gets nothing written.
    QPointer<CascadingPicker> self(this);
    columns->action = [self](platform::ViewController *, const std::optional<MultiSingleSelectDataHolder> &parent,
                             const std::optional<MultiSingleSelectDataHolder> &child) {
        if (self)
            self->applyPicked(parent, child);
    };
    alert->setContentViewController(columns);
    // Every change applies at once: this only closes the list.
    alert->addAction(Bundle::localized(QStringLiteral("done")), platform::AlertAction::Style::Cancel);
    presentAlert(alert, true);
}

QWidget *CascadingPicker::makeWidget() { return new CascadingPickerWidget(this); }
