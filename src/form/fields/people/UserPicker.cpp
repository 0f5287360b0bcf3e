#include "form/fields/people/UserPicker.h"

#include "form/engine/UsersSelectionHandler.h"
#include "form/fields/people/UserPickerPopUp.h"
#include "form/fields/people/UserPickerWidget.h"
#include "platform/ui/AlertController.h"
#include "site/Bundle.h"

#include <QPointer>

using platform::Json;

namespace {

std::optional<QString> userPickerTextOf(const Json &value) { return value.isString() ? value.string() : std::nullopt; }

} // namespace

UserPicker::UserPicker(const Json &field, const std::optional<Json> &qrCodeURL,
                       platform::ViewController *mainController, const std::optional<Records> &userAssignedData,
                       bool isEdit, const QString &kind)
    : ChoiceField(field, qrCodeURL, mainController, isEdit, kind),
      userAssignedData(userAssignedData)
{
    readField(field);
    defaultList = field["defaultList"].isArray() ? field["defaultList"] : field["defaultValue"];
    // This field names itself by its label first.
    titleLabel = field["label"].string().value_or(field["name"].string().value_or(QString()));
}

UserPickerDataHolder UserPicker::defaultOf(const Json &entry, bool isEdit)
{
    UserPickerDataHolder user;
    if (isEdit) {
        user.Id = userPickerTextOf(entry);
        user.anyObject = user.Id;
        user.displayName = user.Id;
        return user;
    }
    user.Id = userPickerTextOf(entry["id"]);
    if (!user.Id)
        user.Id = userPickerTextOf(entry["accountId"]);
    user.anyObject = userPickerTextOf(entry["emailAddress"]);
    user.displayName = userPickerTextOf(entry["displayName"]);
    if (!user.displayName)
        user.displayName = userPickerTextOf(entry["value"]);
    user.avatar = userPickerTextOf(entry["avatar"]);
    if (!user.avatar)
        user.avatar = userPickerTextOf(entry["avatarUrls"]["24x24"]);
    return user;
}

void UserPicker::loadValues(bool notify)
{
    if (defaultList.isArray()) {
        for (const Json &entry : defaultList.elements())
            userPickerArrayDataHolder.append(defaultOf(entry, isEdit));
    }
    if (userAssignedData)
        userPickerArrayDataHolder = *userAssignedData;
    selectionDidChange(notify);
    requiredField(isRequired());
}

void UserPicker::applyInitialValue(bool notify)
{
    // Only the first load reads the defaults; a form that installs its handler again keeps
    // the choice the user made since.
    if (loaded_)
        return;
    loaded_ = true;
    loadValues(notify);
}

Json UserPicker::valueJson() const
{
    Json list = Json::array();
    for (const UserPickerDataHolder &user : userPickerArrayDataHolder)
        list.append(UsersSelectionHandler::userRecordJson(user));
    return list;
}

void UserPicker::selectionDidChange(bool notify)
{
    choiceChanged();
    emit presentationChanged();
    setValue(valueJson(), notify || hasChoice());
}

void UserPicker::contentViewPressed()
{
    if (action)
        action(true);
}

void UserPicker::applyPopUpSelection(const std::optional<Records> &picked)
{
    userPickerArrayDataHolder = picked.value_or(Records());
    selectionDidChange(true);
}

void UserPicker::deleteChip(int row)
{
    if (row < 0 || row >= userPickerArrayDataHolder.size())
        return;
    userPickerArrayDataHolder.removeAt(row);
    selectionDidChange(true);
}

void UserPicker::resetView()
{
    // Emptied, not set back to the default (see RadioBox::resetView).
    userPickerArrayDataHolder.clear();
    userAssignedData.reset();
    choiceChanged();
    emit presentationChanged();
    setValue(valueJson(), false);
    requiredField(isRequired());
}

Json UserPicker::fieldValues() const
{
    Json ids = Json::array();
    for (const UserPickerDataHolder &user : userPickerArrayDataHolder) {
        // A record without an id has nothing the site could match.
        if (user.Id)
            ids.append(Json(*user.Id));
    }
    return Json::object().set("checked", ids);
}

Json UserPicker::popUpParameters() const
{
    if (isEdit)
        return allFieldsValue;
    Json parameters = definition();
    parameters.set("allFieldsValue", allFieldsValue);
    return parameters;
}

UserPickerPopUp *UserPicker::popUp() const
{
    platform::AlertController *list = openList();
    return list ? qobject_cast<UserPickerPopUp *>(list->contentViewController()) : nullptr;
}

void UserPicker::presentOptionsPopUp() { openPopUp(); }

void UserPicker::openPopUp()
{
    if (!canPresent())
        return;
    auto *alert = newOptionsSheet();
    // Weakly held: a record dropped under its list (the form rebuilt) gets nothing written.
    QPointer<UserPicker> self(this);
    UserPickerPopUp::setUserPickerPopUp(alert, popUpParameters(), userPickerArrayDataHolder,
                                        [self](const std::optional<Records> &picked) {
                                            if (self)
                                                self->applyPopUpSelection(picked);
                                        });
    alert->addAction(Bundle::localized(QStringLiteral("cancel")), platform::AlertAction::Style::Cancel);
    presentAlert(alert, true);
}

QWidget *UserPicker::makeWidget() { return new UserPickerWidget(this); }
