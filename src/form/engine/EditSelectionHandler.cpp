#include "form/engine/EditSelectionHandler.h"

#include "form/engine/CreateFunc.h"

#include <QStringList>

using platform::Json;

EditSelectionHandler::EditSelectionHandler(Row row, const Capture &capture) : SelectionHandler(capture), row_(row) {}

void EditSelectionHandler::report(const Json &value)
{
    CreateFunc *form = engine();
    if (!form)
        return;
    learnOpening(value);
    dispatch(value);
    // The request's own value is no change of the user's: a form's draft that kept it would
    // give the next form of the request a value the site may have changed since.
    if (opening_ && value == *opening_) {
        if (form->valuesAssignedByUser.isObject())
            form->valuesAssignedByUser.remove(fieldId());
        QSet<QString> emptied = form->emptiedFields();
        if (emptied.remove(fieldId()))
            form->takeEmptiedFields(emptied);
    }
}

void EditSelectionHandler::learnOpening(const Json &value)
{
    if (installed_ || opened_)
        return;
    opened_ = true;
    const CreateFunc *form = engine();
    if (!(form->valuesAssignedByUser.isObject() && form->valuesAssignedByUser.contains(fieldId())))
        opening_ = value;
}

void EditSelectionHandler::dispatch(const Json &value)
{
    CreateFunc *form = engine();
    switch (row_) {
    case Row::Text:
        if (const auto text = value.string())
            form->storeTextValue(*text, fieldId());
        else
            form->clearFieldValue(fieldId());
        return;
    case Row::Components: {
        if (!value.isArray() || value.size() == 0) {
            form->clearFieldValue(fieldId());
            return;
        }
        QList<MultiSingleSelectDataHolder> options;
        for (const Json &record : value.elements())
            options.append(CreateFunc::optionRecordFromJson(record));
        form->storeSelectedOptions(options, fieldId());
        return;
    }
    case Row::Priority:
        reportPriority(value);
        return;
    case Row::Reporter:
        reportReporter(value);
        return;
    case Row::Users:
        reportUsers(value);
        return;
    case Row::Labels:
        reportLabels(value);
        return;
    case Row::DueDate:
        reportDueDate(value);
        return;
    }
}

void EditSelectionHandler::reportPriority(const Json &value)
{
    CreateFunc *form = engine();
    const std::optional<QString> option = value["value"].string();
    if (!value.isObject() || !option) {
        form->clearFieldValue(fieldId());
        return;
    }
    form->dictionary.set(fieldId(), Json::object().set("id", Json(*option)));
    if (form->paramArrayWithWebApi.isObject())
        form->paramArrayWithWebApi.set(fieldId(), Json(*option));
    if (form->valuesAssignedByUser.isObject())
        form->valuesAssignedByUser.set(fieldId(), value);
    form->nFeedStringFieldsValues.set(fieldId(), Json::fromStringList({*option}));
    form->applyDynamicFormRules(fieldId(), {*option});
}

void EditSelectionHandler::reportReporter(const Json &value)
{
    CreateFunc *form = engine();
    const std::optional<QString> id = value["Id"].string();
    const QString reporter = QStringLiteral("reporter");
    // The request's own reporter is no change: a save that sent it back would write it over
    // whatever the site holds by then.
    const bool untouched = !value.isObject() || !id || (untouchedKnown_ && id == untouched_);
    if (untouched) {
        if (form->valuesAssignedByUser.isObject())
            form->valuesAssignedByUser.remove(fieldId());
        form->dictionary.remove(reporter);
        if (form->paramArrayWithWebApi.isObject())
            form->paramArrayWithWebApi.remove(reporter);
        if (id) {
            form->nFeedStringFieldsValues.set(fieldId(), Json::fromStringList({*id}));
            form->applyDynamicFormRules(fieldId(), {*id});
        } else {
            form->nFeedStringFieldsValues.remove(fieldId());
            form->applyDynamicFormRules(fieldId(), {});
        }
        return;
    }
    form->dictionary.set(reporter, Json(*id));
    if (form->paramArrayWithWebApi.isObject())
        form->paramArrayWithWebApi.set(reporter, Json(*id));
    if (form->valuesAssignedByUser.isObject())
        form->valuesAssignedByUser.set(fieldId(), value);
    form->nFeedStringFieldsValues.set(fieldId(), Json::fromStringList({*id}));
    form->applyDynamicFormRules(fieldId(), {*id});
}

void EditSelectionHandler::reportUsers(const Json &value)
{
    CreateFunc *form = engine();
    if (!value.isArray() || value.size() == 0) {
        form->clearFieldValue(fieldId());
        return;
    }
    QStringList ids;
    for (const Json &user : value.elements()) {
        if (const auto id = user["Id"].string())
            ids.append(*id);
    }
    const QString joined = ids.join(QLatin1Char(','));
    form->dictionary.set(fieldId(), Json(joined));
    if (form->paramArrayWithWebApi.isObject())
        form->paramArrayWithWebApi.set(fieldId(), Json(joined));
    if (form->valuesAssignedByUser.isObject())
        form->valuesAssignedByUser.set(fieldId(), value);
    form->nFeedStringFieldsValues.set(fieldId(), Json::fromStringList(ids));
    form->applyDynamicFormRules(fieldId(), ids);
}

void EditSelectionHandler::reportLabels(const Json &value)
{
    CreateFunc *form = engine();
    if (!value.isArray() || value.size() == 0) {
        form->clearFieldValue(fieldId());
        return;
    }
    QStringList labels;
    for (const Json &label : value.elements())
        labels.append(label["label"].asText());
    form->dictionary.set(fieldId(), Json::fromStringList(labels));
    if (form->paramArrayWithWebApi.isObject())
        form->paramArrayWithWebApi.set(fieldId(), Json::fromStringList(labels));
    if (form->valuesAssignedByUser.isObject())
        form->valuesAssignedByUser.set(fieldId(), value);
    form->nFeedStringFieldsValues.set(fieldId(), Json::fromStringList(labels));
    form->applyDynamicFormRules(fieldId(), labels);
}

void EditSelectionHandler::reportDueDate(const Json &value)
{
    CreateFunc *form = engine();
    const auto [date, shown] = dateAndShownText(value);
    if (!installed_ && !untouchedKnown_) {
        // The request's own date is no change: an edit that sent it back would write it over
        // whatever the site holds by then.
        untouched_ = date;
        if (date)
            form->nFeedStringFieldsValues.set(fieldId(), Json::fromStringList({*date}));
        return;
    }
    if (!date || !shown) {
        form->clearFieldValue(fieldId());
        // The request has a date on the site: the save names the field with null to clear it.
        if (untouched_)
            form->dictionary.set(fieldId(), Json());
        return;
    }
    if (date == untouched_) {
        form->dictionary.remove(fieldId());
        if (form->paramArrayWithWebApi.isObject())
            form->paramArrayWithWebApi.remove(fieldId());
        if (form->valuesAssignedByUser.isObject())
            form->valuesAssignedByUser.remove(fieldId());
        form->nFeedStringFieldsValues.set(fieldId(), Json::fromStringList({*date}));
        form->applyDynamicFormRules(fieldId(), {*date});
        return;
    }
    form->dictionary.set(fieldId(), Json(*date));
    if (form->paramArrayWithWebApi.isObject())
        form->paramArrayWithWebApi.set(fieldId(), Json(*shown));
    if (form->valuesAssignedByUser.isObject())
        form->valuesAssignedByUser.set(fieldId(), Json(*shown));
    form->nFeedStringFieldsValues.set(fieldId(), Json::fromStringList({*date}));
    form->applyDynamicFormRules(fieldId(), {*date});
}
