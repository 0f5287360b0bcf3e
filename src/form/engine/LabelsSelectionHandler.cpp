#include "form/engine/LabelsSelectionHandler.h"

#include "form/engine/CreateFunc.h"

using platform::Json;

LabelsSelectionHandler::LabelsSelectionHandler(const Capture &capture) : SelectionHandler(capture) {}

Json LabelsSelectionHandler::labelRecordJson(const LabelPickerDataHolder &label)
{
    Json record = Json::object();
    if (label.label)
        record.set("label", Json(*label.label));
    if (label.html)
        record.set("html", Json(*label.html));
    if (label.selected)
        record.set("selected", Json(*label.selected));
    return record;
}

LabelPickerDataHolder LabelsSelectionHandler::labelRecordFromJson(const Json &record)
{
    LabelPickerDataHolder label;
    label.label = record["label"].string();
    label.html = record["html"].string();
    label.selected = record["selected"].boolean();
    return label;
}

void LabelsSelectionHandler::report(const Json &value)
{
    if (!value.isArray()) {
        selected(std::nullopt);
        return;
    }
    QList<LabelPickerDataHolder> labels;
    for (const Json &record : value.elements())
        labels.append(labelRecordFromJson(record));
    selected(labels);
}

void LabelsSelectionHandler::selected(const std::optional<QList<LabelPickerDataHolder>> &labels)
{
    CreateFunc *form = engine();
    if (!form)
        return;
    if (!labels || labels->isEmpty()) {
        clearExtenderValue();
        form->clearFieldValue(fieldId());
        form->refreshNFeedChildren(fieldId());
        refreshExtenderForm();
        return;
    }
    // Each label is sent as its chip shows it (a suggestion may carry only its HTML); one
    // without any text would send an empty label and is left out like a valueless option.
    QStringList texts;
    Json kept = Json::array();
    for (const LabelPickerDataHolder &label : *labels) {
        kept.append(labelRecordJson(label));
        if (const QString text = label.shownText(); !text.isEmpty())
            texts.append(text);
    }
    const Json list = Json::fromStringList(texts);
    if (!isExtenderForm()) {
        form->dictionary.set(fieldId(), list);
        if (form->paramArrayWithWebApi.isObject())
            form->paramArrayWithWebApi.set(fieldId(), list);
        if (form->valuesAssignedByUser.isObject())
            form->valuesAssignedByUser.set(fieldId(), kept);
        form->nFeedStringFieldsValues.set(fieldId(), list);
        form->applyDynamicFormRules(fieldId(), texts);
    } else {
        recordExtenderValue(list, QStringLiteral("labels"), kept);
    }
    // Labels are chosen one at a time from a list: their dependants follow at once.
    form->refreshNFeedChildren(fieldId());
    refreshExtenderForm();
}
