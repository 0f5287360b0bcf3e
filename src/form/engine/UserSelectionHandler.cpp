#include "form/engine/UserSelectionHandler.h"

#include "form/engine/CreateFunc.h"
#include "form/engine/UsersSelectionHandler.h"

using platform::Json;

UserSelectionHandler::UserSelectionHandler(Row row, const Capture &capture) : SelectionHandler(capture), row_(row) {}

void UserSelectionHandler::report(const Json &value)
{
    if (!value.isObject()) {
        selected(std::nullopt);
        return;
    }
    selected(UsersSelectionHandler::userRecordFromJson(value));
}

void UserSelectionHandler::selected(const std::optional<UserPickerDataHolder> &user)
{
    if (row_ == Row::Reporter) {
        reporterSelected(user);
        return;
    }
    CreateFunc *form = engine();
    if (!form)
        return;
    if (!user || !user->Id) {
        clearExtenderValue();
        form->clearFieldValue(fieldId());
    } else if (!isExtenderForm()) {
        const QString id = *user->Id;
        // An asset-object field always takes a list, even for one object.
        const bool assetObject = fieldType() == QLatin1StringView("cmdbobjectpicker");
        const Json element = UsersSelectionHandler::restElement(fieldType(), id);
        form->dictionary.set(fieldId(), assetObject ? Json::array().append(element) : element);
        if (form->paramArrayWithWebApi.isObject())
            form->paramArrayWithWebApi.set(fieldId(), Json(id));
        if (form->valuesAssignedByUser.isObject())
            form->valuesAssignedByUser.set(fieldId(), UsersSelectionHandler::userRecordJson(*user));
        form->nFeedStringFieldsValues.set(fieldId(), Json::fromStringList({id}));
        form->applyDynamicFormRules(fieldId(), {id});
    } else {
        recordExtenderValue(Json(*user->Id), QStringLiteral("userpicker"),
                            UsersSelectionHandler::userRecordJson(*user));
    }
    scheduleNFeedRefresh();
    refreshExtenderForm();
}

void UserSelectionHandler::reporterSelected(const std::optional<UserPickerDataHolder> &user)
{
    CreateFunc *form = engine();
    if (!form)
        return;
    // The reporter travels outside the field values: at the top of the REST body and as
    // the web form's own "reporter".
    if (user && user->Id) {
        const QString id = *user->Id;
        form->paramArray.set("raiseOnBehalfOf", Json(id));
        if (form->paramArrayWithWebApi.isObject())
            form->paramArrayWithWebApi.set("reporter", Json(id));
        if (form->valuesAssignedByUser.isObject())
            form->valuesAssignedByUser.set(fieldId(), UsersSelectionHandler::userRecordJson(*user));
        form->nFeedStringFieldsValues.set(fieldId(), Json::fromStringList({id}));
        form->applyDynamicFormRules(fieldId(), {id});
    } else {
        form->markEmptiedByUser(fieldId());
        form->paramArray.remove(QStringLiteral("raiseOnBehalfOf"));
        if (form->paramArrayWithWebApi.isObject())
            form->paramArrayWithWebApi.remove(QStringLiteral("reporter"));
        form->nFeedStringFieldsValues.remove(fieldId());
        form->applyDynamicFormRules(fieldId(), {});
    }
    scheduleNFeedRefresh();
}
