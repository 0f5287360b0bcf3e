#include "form/fields/people/PeopleFieldMakers.h"

#include "form/engine/FieldViewMakers.h"
#include "form/engine/UsersSelectionHandler.h"
#include "form/fields/people/UserPicker.h"

namespace {

using Request = FieldViewMakers::Request;

// The list the form kept, as the engine keeps users; none when it kept no list.
std::optional<UserPicker::Records> keptUsers(const Request &request)
{
    if (!request.kept || !request.kept->isArray())
        return std::nullopt;
    UserPicker::Records users;
    for (const platform::Json &record : request.kept->elements())
        users.append(UsersSelectionHandler::userRecordFromJson(record));
    return users;
}

} // namespace

void PeopleFieldMakers::install(FieldViewMakers &makers)
{
    makers.install(QStringLiteral("userPicker"), [](const Request &r) -> std::shared_ptr<FieldRecord> {
        platform::Json field = r.field;
        // The record is found by the id the form gave it, whatever the JSON says.
        if (!r.fieldId.isEmpty())
            field.set("fieldId", platform::Json(r.fieldId));
        return std::make_shared<UserPicker>(field, std::nullopt, r.mainController, keptUsers(r), r.isEdit);
    });
}
