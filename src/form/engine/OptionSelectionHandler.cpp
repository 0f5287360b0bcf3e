#include "form/engine/OptionSelectionHandler.h"

#include "form/engine/CreateFunc.h"

using platform::Json;

OptionSelectionHandler::OptionSelectionHandler(Row row, const Capture &capture)
    : SelectionHandler(capture), row_(row)
{
}

QString OptionSelectionHandler::extenderFieldKind() const
{
    if (row_ == Row::RadioButtons)
        return QStringLiteral("radiobuttons");
    return fieldType() == QLatin1StringView("priority") ? QStringLiteral("priority") : QStringLiteral("select");
}

void OptionSelectionHandler::report(const Json &value)
{
    if (!value.isObject()) {
        selected(std::nullopt);
        return;
    }
    selected(CreateFunc::optionRecordFromJson(value));
}

bool OptionSelectionHandler::isNoValue(const std::optional<MultiSingleSelectDataHolder> &option) const
{
    // The radio list's row for "nothing" reaches here as no option: an option whose value
    // reads like the localised "none" is a real one.
    return !option || !option->value;
}

void OptionSelectionHandler::selected(const std::optional<MultiSingleSelectDataHolder> &option)
{
    if (row_ == Row::Organisation) {
        organisationSelected(option);
        return;
    }
    CreateFunc *form = engine();
    if (!form)
        return;
    if (isNoValue(option)) {
        clearExtenderValue();
        form->clearFieldValue(fieldId());
    } else if (!isExtenderForm()) {
        const QString value = *option->value;
        form->dictionary.set(fieldId(), Json::object().set("id", Json(value)));
        if (form->paramArrayWithWebApi.isObject())
            form->paramArrayWithWebApi.set(fieldId(), Json(value));
        if (form->valuesAssignedByUser.isObject())
            form->valuesAssignedByUser.set(fieldId(), CreateFunc::optionRecordJson(*option));
        form->nFeedStringFieldsValues.set(fieldId(), Json::fromStringList({value}));
        form->applyDynamicFormRules(fieldId(), {value});
    } else {
        recordExtenderValue(capture().bundleView ? wholeNumber(option->value) : Json(option->label.value_or(QString())),
                            extenderFieldKind(), CreateFunc::optionRecordJson(*option));
    }
    scheduleNFeedRefresh();
    refreshExtenderForm();
}

void OptionSelectionHandler::organisationSelected(const std::optional<MultiSingleSelectDataHolder> &option)
{
    CreateFunc *form = engine();
    if (!form)
        return;
    // The private-request entry has the empty value: the request is shared with nobody.
    if (!option || !option->value || option->value->isEmpty())
        form->clearFieldValue(fieldId());
    else
        form->storeSelectedOption(*option, fieldId());
    scheduleNFeedRefresh();
}
