#include "form/engine/DateSelectionHandler.h"

#include "form/engine/CreateFunc.h"

using platform::Json;

DateSelectionHandler::DateSelectionHandler(const Capture &capture) : SelectionHandler(capture) {}

QString DateSelectionHandler::extenderFieldKind() const
{
    static const QStringList dateAndTime{QStringLiteral("com.atlassian.jira.plugin.system.customfieldtypes:datetime"),
                                         QStringLiteral("datetime"), QStringLiteral("datetimepicker")};
    return dateAndTime.contains(fieldType()) ? QStringLiteral("datetime") : QStringLiteral("datepicker");
}

void DateSelectionHandler::report(const Json &value)
{
    const auto [date, shown] = dateAndShownText(value);
    selected(date, shown);
}

void DateSelectionHandler::selected(const std::optional<QString> &value, const std::optional<QString> &shownText)
{
    CreateFunc *form = engine();
    if (!form)
        return;
    if (!value || !shownText) {
        clearExtenderValue();
        form->clearFieldValue(fieldId());
    } else if (!isExtenderForm()) {
        form->dictionary.set(fieldId(), Json(*value));
        if (form->paramArrayWithWebApi.isObject())
            form->paramArrayWithWebApi.set(fieldId(), Json(*shownText));
        // The value text, not the shown one: the shown minute loses the seconds and cannot
        // tell the two passes through an hour the clocks repeat, so a rebuilt field would
        // send another moment than the one it showed before.
        if (form->valuesAssignedByUser.isObject())
            form->valuesAssignedByUser.set(fieldId(), Json(*value));
        form->nFeedStringFieldsValues.set(fieldId(), Json::fromStringList({*value}));
        form->applyDynamicFormRules(fieldId(), {*value});
    } else {
        recordExtenderValue(Json(*value), extenderFieldKind(), Json(*shownText));
    }
    scheduleNFeedRefresh();
    refreshExtenderForm();
}
