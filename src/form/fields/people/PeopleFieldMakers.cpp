#include "form/fields/people/PeopleFieldMakers.h"

#include "form/engine/FieldViewMakers.h"
#include "form/engine/UsersSelectionHandler.h"
#include "form/fields/people/InsightMultiUserPicker.h"
#include "form/fields/people/InsightSingleUserPicker.h"
#include "form/fields/people/SingleUserPicker.h"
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

// The record the form kept, as the engine keeps a user; none when it kept no record.
std::optional<UserPickerDataHolder> keptUser(const Request &request)
{
    if (!request.kept || !request.kept->isObject())
        return std::nullopt;
    return UsersSelectionHandler::userRecordFromJson(*request.kept);
}

// The record is found by the id the form gave it, whatever the JSON says.
platform::Json peopleFieldMakersWithFieldId(const Request &request)
{
    platform::Json field = request.field;
    if (!request.fieldId.isEmpty())
        field.set("fieldId", platform::Json(request.fieldId));
    return field;
}

} // namespace

void PeopleFieldMakers::install(FieldViewMakers &makers)
{
    makers.install(QStringLiteral("userPicker"), [](const Request &r) -> std::shared_ptr<FieldRecord> {
        return std::make_shared<UserPicker>(peopleFieldMakersWithFieldId(r), std::nullopt, r.mainController, keptUsers(r), r.isEdit);
    });
    makers.install(QStringLiteral("singleUserPicker"), [](const Request &r) -> std::shared_ptr<FieldRecord> {
        return std::make_shared<SingleUserPicker>(r.reporter, peopleFieldMakersWithFieldId(r), std::nullopt, keptUser(r),
                                                  r.mainController, r.isEdit);
    });
    // The engine hands the kept objects and the Insight entry to the record it gets back.
    makers.install(QStringLiteral("insightSingleUserPicker"), [](const Request &r) -> std::shared_ptr<FieldRecord> {
        return std::make_shared<InsightSingleUserPicker>(peopleFieldMakersWithFieldId(r), r.kind);
    });
    makers.install(QStringLiteral("insightMultiUserPicker"), [](const Request &r) -> std::shared_ptr<FieldRecord> {
        return std::make_shared<InsightMultiUserPicker>(peopleFieldMakersWithFieldId(r), r.kind);
    });
}
