#include "form/engine/CascadingSelectionHandler.h"

#include "form/engine/CreateFunc.h"

using platform::Json;

namespace {

std::optional<MultiSingleSelectDataHolder> optionAt(const Json &list, int index)
{
    const Json record = list[index];
    if (!record.isObject())
        return std::nullopt;
    return CreateFunc::optionRecordFromJson(record);
}

} // namespace

CascadingSelectionHandler::CascadingSelectionHandler(const Capture &capture) : SelectionHandler(capture) {}

void CascadingSelectionHandler::report(const Json &value)
{
    selected(optionAt(value, 0), optionAt(value, 1));
}

void CascadingSelectionHandler::selected(const std::optional<MultiSingleSelectDataHolder> &parent,
                                         const std::optional<MultiSingleSelectDataHolder> &child)
{
    CreateFunc *form = engine();
    if (!form)
        return;
    const QString childKey = fieldId() + QStringLiteral(":1");
    // The field reports no parent or no child for its lists' "none" entries: every option
    // it does report is a real one, whatever its texts read.
    const bool childTaken = child && child->value;

    if (!parent || !parent->value) {
        form->markEmptiedByUser(fieldId());
        form->dictionary.remove(fieldId());
        if (form->paramArrayWithWebApi.isObject()) {
            form->paramArrayWithWebApi.remove(fieldId());
            form->paramArrayWithWebApi.remove(childKey);
        }
        // The rules and the data-feed fields read this map: a cleared choice must leave it.
        form->nFeedStringFieldsValues.remove(fieldId());
        form->applyDynamicFormRules(fieldId(), {});
        clearExtenderValue();
        if (!isExtenderForm())
            scheduleNFeedRefresh();
        refreshExtenderForm();
        return;
    }

    // What the field is given back when it is built again: the parent and the child, or null.
    const Json kept = Json::array()
                          .append(CreateFunc::optionRecordJson(*parent))
                          .append(childTaken ? CreateFunc::optionRecordJson(*child) : Json());
    if (!isExtenderForm()) {
        const QString parentValue = *parent->value;
        Json rest = Json::object().set("id", Json(parentValue));
        if (form->paramArrayWithWebApi.isObject())
            form->paramArrayWithWebApi.set(fieldId(), Json(parentValue));
        QStringList values{parentValue};
        if (childTaken) {
            rest.set("child", Json::object().set("id", Json(*child->value)));
            if (form->paramArrayWithWebApi.isObject())
                form->paramArrayWithWebApi.set(childKey, Json(*child->value));
            values.append(*child->value);
        } else if (form->paramArrayWithWebApi.isObject()) {
            form->paramArrayWithWebApi.remove(childKey);
        }
        form->dictionary.set(fieldId(), rest);
        if (form->valuesAssignedByUser.isObject())
            form->valuesAssignedByUser.set(fieldId(), kept);
        // Fields that depend on a cascading choice see the parent and the child it was narrowed to.
        form->nFeedStringFieldsValues.set(fieldId(), Json::fromStringList(values));
        form->applyDynamicFormRules(fieldId(), values);
        scheduleNFeedRefresh();
        return;
    }

    Json extenderValue = Json::object().set("value", parent->label ? Json(*parent->label) : Json());
    if (childTaken)
        extenderValue.set("child", Json::object().set("value", child->label ? Json(*child->label) : Json()));
    recordExtenderValue(extenderValue, QStringLiteral("cascadingselect"), kept);
    refreshExtenderForm();
}
