#include "form/engine/UsersSelectionHandler.h"

#include "form/engine/CreateFunc.h"

using platform::Json;

UsersSelectionHandler::UsersSelectionHandler(const Capture &capture) : SelectionHandler(capture) {}

Json UsersSelectionHandler::userRecordJson(const UserPickerDataHolder &user)
{
    Json record = Json::object();
    if (user.Id)
        record.set("Id", Json(*user.Id));
    if (user.anyObject)
        record.set("anyObject", Json(*user.anyObject));
    if (user.displayName)
        record.set("displayName", Json(*user.displayName));
    if (user.avatar)
        record.set("avatar", Json(*user.avatar));
    if (user.selected)
        record.set("selected", Json(*user.selected));
    return record;
}

UserPickerDataHolder UsersSelectionHandler::userRecordFromJson(const Json &record)
{
    UserPickerDataHolder user;
    user.Id = record["Id"].string();
    user.anyObject = record["anyObject"].string();
    user.displayName = record["displayName"].string();
    user.avatar = record["avatar"].string();
    user.selected = record["selected"].boolean();
    return user;
}

Json UsersSelectionHandler::restElement(const QString &fieldType, const QString &id)
{
    const char *key = fieldType == QLatin1StringView("cmdbobjectpicker") ? "id" : "name";
    return Json::object().set(key, Json(id));
}

void UsersSelectionHandler::report(const Json &value)
{
    if (!value.isArray()) {
        selected(std::nullopt);
        return;
    }
    QList<UserPickerDataHolder> users;
    for (const Json &record : value.elements())
        users.append(userRecordFromJson(record));
    selected(users);
}

void UsersSelectionHandler::selected(const std::optional<QList<UserPickerDataHolder>> &users)
{
    CreateFunc *form = engine();
    if (!form)
        return;
    if (!users || users->isEmpty()) {
        clearExtenderValue();
        form->clearFieldValue(fieldId());
        // Kept as emptied: a form built afresh (a pull) would otherwise bring back the
        // field's defaults, the people the user removed.
        if (!isExtenderForm() && form->valuesAssignedByUser.isObject())
            form->valuesAssignedByUser.set(fieldId(), Json::array());
    } else {
        Json rest = Json::array();
        Json kept = Json::array();
        QStringList ids;
        for (const UserPickerDataHolder &user : *users) {
            kept.append(userRecordJson(user));
            if (!user.Id)
                continue;
            rest.append(restElement(fieldType(), *user.Id));
            ids.append(*user.Id);
        }
        if (!isExtenderForm()) {
            form->dictionary.set(fieldId(), rest);
            if (form->paramArrayWithWebApi.isObject())
                form->paramArrayWithWebApi.set(fieldId(), Json(ids.join(QLatin1Char(','))));
            if (form->valuesAssignedByUser.isObject())
                form->valuesAssignedByUser.set(fieldId(), kept);
            form->nFeedStringFieldsValues.set(fieldId(), Json::fromStringList(ids));
            form->applyDynamicFormRules(fieldId(), ids);
        } else {
            recordExtenderValue(Json::fromStringList(ids), QStringLiteral("multiuserpicker"), kept);
        }
    }
    scheduleNFeedRefresh();
    refreshExtenderForm();
}
