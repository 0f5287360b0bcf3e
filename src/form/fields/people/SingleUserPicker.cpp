#include "form/fields/people/SingleUserPicker.h"

#include "form/engine/UsersSelectionHandler.h"
#include "form/fields/people/SingleUserPickerPopUp.h"
#include "form/fields/people/SingleUserPickerWidget.h"
#include "form/fields/people/UserPickerSearch.h"
#include "platform/ui/AlertController.h"
#include "site/Bundle.h"
#include "site/CoreDataStack.h"
#include "site/UserDetails.h"

#include <QPointer>

using platform::Json;

namespace {

std::optional<QString> singleUserPickerTextOf(const Json &value) { return value.isString() ? value.string() : std::nullopt; }

// An empty text names nobody.
std::optional<QString> nonEmpty(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? text : std::nullopt;
}

} // namespace

SingleUserPicker::SingleUserPicker(bool reporter, const Json &field, const std::optional<Json> &qrCodeURL,
                                   const std::optional<UserPickerDataHolder> &userAssignedData,
                                   platform::ViewController *mainController, bool isEdit, const QString &kind)
    : ChoiceField(field, qrCodeURL, mainController, isEdit, kind),
      userAssignedData(userAssignedData), reporter(reporter),
      fieldType(field["fieldType"].string().value_or(QString())),
      fieldConfigId(field["fieldConfigId"].string().value_or(QString())), defaultObject(field["defaultObject"])
{
    readField(field);
    // This field names itself by its label first.
    titleLabel = field["label"].string().value_or(field["name"].string().value_or(QString()));
}

std::optional<UserPickerDataHolder> SingleUserPicker::signedInUser()
{
    CoreDataStack store;
    const auto details = store.fetchOrCreate<UserDetails>();
    UserPickerDataHolder user;
    user.Id = nonEmpty(details->accountId);
    if (!user.Id)
        user.Id = nonEmpty(details->userInfokey);
    // A profile that names no account is no reporter: a nameless value would be sent as one.
    if (!user.Id)
        return std::nullopt;
    user.anyObject = details->userInfoemail;
    user.displayName = details->userInfodisplayName;
    user.avatar = details->profileImage;
    return user;
}

QString SingleUserPicker::shownValue() const
{
    if (!singleUserPickerArrayDataHolder)
        return {};
    const std::optional<QString> &name = singleUserPickerArrayDataHolder->displayName;
    if (name && name->isEmpty())
        return singleUserPickerArrayDataHolder->Id.value_or(QString());
    return name.value_or(QString());
}

QString SingleUserPicker::avatarAddress() const
{
    if (!singleUserPickerArrayDataHolder || !singleUserPickerArrayDataHolder->avatar)
        return {};
    const QString &avatar = *singleUserPickerArrayDataHolder->avatar;
    if (initialValue_ && avatar.contains(u'?') && avatar.contains(QLatin1StringView("size")))
        return avatar;
    return UserPickerSearch::avatarAddress(avatar);
}

void SingleUserPicker::applyInitialValue(bool notify)
{
    // Only the first load reads the defaults; a form that installs its handler again keeps
    // the choice the user made since.
    if (loaded_)
        return;
    loaded_ = true;
    std::optional<UserPickerDataHolder> value;
    if (defaultObject.isObject() && !qrCodeURL) {
        UserPickerDataHolder user;
        user.Id = singleUserPickerTextOf(defaultObject["id"]);
        user.anyObject = singleUserPickerTextOf(defaultObject["emailAddress"]);
        user.displayName = singleUserPickerTextOf(defaultObject["displayName"]);
        user.avatar = singleUserPickerTextOf(defaultObject["avatar"]);
        value = user;
    } else if (reporter && !qrCodeURL) {
        value = signedInUser();
    }
    if (userAssignedData)
        value = userAssignedData;
    singleUserPickerArrayDataHolder = value;
    initialValue_ = true;
    requiredField(isRequired());
    valueDidChange(notify);
}

void SingleUserPicker::valueDidChange(bool notify)
{
    choiceChanged();
    emit presentationChanged();
    const Json value =
        singleUserPickerArrayDataHolder ? UsersSelectionHandler::userRecordJson(*singleUserPickerArrayDataHolder) : Json();
    setValue(value, notify || hasChoice());
}

void SingleUserPicker::contentViewPressed()
{
    if (action)
        action(true);
}

void SingleUserPicker::buttonRemovePressed()
{
    if (hasChoice())
        clearByUser();
    else
        presentOptionsPopUp();
}

void SingleUserPicker::choose(const UserPickerDataHolder &chosen)
{
    singleUserPickerArrayDataHolder = chosen;
    initialValue_ = false;
    valueDidChange(true);
}

void SingleUserPicker::resetView()
{
    const QuietReports quiet(*this);
    singleUserPickerArrayDataHolder.reset();
    userAssignedData.reset();
    valueDidChange(true);
}

Json SingleUserPicker::fieldValues() const
{
    if (!singleUserPickerArrayDataHolder)
        return Json::object().set("checked", Json(QString()));
    const std::optional<QString> &id = singleUserPickerArrayDataHolder->Id;
    return Json::object().set("checked", id ? Json(*id) : Json());
}

Json SingleUserPicker::popUpParameters() const
{
    Json parameters = Json::object()
                          .set("fieldId", Json(fieldId))
                          .set("projectId", Json(projectId))
                          .set("fieldConfigId", Json(fieldConfigId))
                          .set("portalId", Json(portalId))
                          .set("requestTypeId", Json(requestTypeId))
                          .set("fieldType", Json(fieldType));
    parameters.set("allFieldsValue", allFieldsValue);
    return parameters;
}

SingleUserPickerPopUp *SingleUserPicker::popUp() const
{
    platform::AlertController *list = openList();
    return list ? qobject_cast<SingleUserPickerPopUp *>(list->contentViewController()) : nullptr;
}

void SingleUserPicker::presentOptionsPopUp() { openPopUp(); }

void SingleUserPicker::openPopUp()
{
    if (!canPresent())
        return;
    auto *alert = newOptionsSheet();
    // Weakly held: a record dropped under its list (the form rebuilt) gets nothing written.
    QPointer<SingleUserPicker> self(this);
    QPointer<platform::AlertController> sheet(alert);
    auto *list = new SingleUserPickerPopUp(popUpParameters(), singleUserPickerArrayDataHolder,
                                           [self, sheet](const UserPickerDataHolder &chosen) {
                                               if (!self)
                                                   return;
                                               self->choose(chosen);
                                               if (sheet)
                                                   sheet->dismiss(true);
                                           });
    alert->setContentViewController(list);
    alert->addAction(Bundle::localized(QStringLiteral("cancel")), platform::AlertAction::Style::Cancel);
    presentAlert(alert, true);
}

QWidget *SingleUserPicker::makeWidget() { return new SingleUserPickerWidget(this); }
