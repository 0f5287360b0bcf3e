#include "form/fields/people/UserPickerSearch.h"

using platform::Json;

namespace {

std::optional<QString> userPickerSearchTextOf(const Json &value) { return value.isString() ? value.string() : std::nullopt; }

// An Insight object's id is a whole number; one that is not leaves the row without an id,
// so it shows but cannot be ticked.
UserPickerDataHolder insightRow(const Json &object)
{
    UserPickerDataHolder row;
    if (object["id"].isInteger())
        row.Id = QString::number(object["id"].intValue());
    row.anyObject = userPickerSearchTextOf(object["objectKey"]);
    row.displayName = userPickerSearchTextOf(object["name"]);
    row.avatar = userPickerSearchTextOf(object["avatar"]["url48"]);
    return row;
}

QList<Json> nonEmptyArray(const Json &value)
{
    return value.isArray() ? value.elements() : QList<Json>();
}

} // namespace

UserPickerSearch::UserPickerSearch(const Json &fieldData)
    : fieldId(userPickerSearchTextOf(fieldData["fieldId"])), projectId(userPickerSearchTextOf(fieldData["projectId"])),
      fieldConfigId(userPickerSearchTextOf(fieldData["fieldConfigId"])), portalId(userPickerSearchTextOf(fieldData["portalId"])),
      requestTypeId(userPickerSearchTextOf(fieldData["requestTypeId"])), parentRefVaule(userPickerSearchTextOf(fieldData["parentRefVaule"])),
      fieldType(userPickerSearchTextOf(fieldData["fieldType"]))
{
    if (fieldData.isObject() && fieldData.contains("resourcePath"))
        resourcePath = fieldData["resourcePath"];
    if (fieldData["allFieldsValue"].isObject())
        allFieldsValue = fieldData["allFieldsValue"];
}

UserPickerSearch::Kind UserPickerSearch::kind() const
{
    if (resourcePath && resourcePath->isObject())
        return (*resourcePath)["resourcePathServiceDesk"].isString() ? Kind::InsightServiceDesk : Kind::InsightObjects;
    if (fieldType == QLatin1StringView("cmdbobjectpicker"))
        return Kind::Autocomplete;
    return Kind::Users;
}

std::optional<RestPromise> UserPickerSearch::run(QObject *context, const std::optional<QString> &query,
                                                 const SentRequest &sent) const
{
    const QString none;
    switch (kind()) {
    case Kind::InsightServiceDesk:
        if (!requestTypeId)
            return std::nullopt;
        return insight_.getInsightObjectsServiceDesk(context, *resourcePath, *requestTypeId, projectId.value_or(none),
                                                     fieldId.value_or(none), query, parentRefVaule, sent);
    case Kind::InsightObjects:
        if (!requestTypeId)
            return std::nullopt;
        return insight_.getInsightObjects(context, parentRefVaule, *requestTypeId, query, fieldId.value_or(none), sent);
    case Kind::Autocomplete:
        return users_.getCmdbObjectPickerValues(context, portalId.value_or(none), requestTypeId.value_or(none),
                                                fieldId.value_or(none), allFieldsValue, query.value_or(none), sent);
    case Kind::Users:
        break;
    }
    return users_.getUserPickerValues(context, portalId.value_or(none), query.value_or(none), fieldId.value_or(none),
                                      projectId.value_or(none), fieldConfigId.value_or(none), sent);
}

QList<UserPickerDataHolder> UserPickerSearch::rowsOf(Kind kind, const Json &answer)
{
    QList<UserPickerDataHolder> rows;
    switch (kind) {
    case Kind::InsightServiceDesk:
        for (const Json &object : nonEmptyArray(answer["objects"]))
            rows.append(insightRow(object));
        break;
    case Kind::InsightObjects:
        for (const Json &object : nonEmptyArray(answer))
            rows.append(insightRow(object));
        break;
    case Kind::Autocomplete:
        for (const Json &result : nonEmptyArray(answer["results"])) {
            UserPickerDataHolder row;
            row.Id = userPickerSearchTextOf(result["id"]);
            const QList<Json> attributes = nonEmptyArray(result["attributes"]);
            row.displayName = attributes.isEmpty() ? userPickerSearchTextOf(result["label"]) : attributeText(attributes);
            row.avatar = userPickerSearchTextOf(result["avatar"]["url48"]);
            rows.append(row);
        }
        break;
    case Kind::Users:
        for (const Json &user : nonEmptyArray(answer)) {
            UserPickerDataHolder row;
            row.Id = userPickerSearchTextOf(user["id"]);
            row.anyObject = userPickerSearchTextOf(user["emailAddress"]);
            row.displayName = userPickerSearchTextOf(user["displayName"]);
            row.avatar = userPickerSearchTextOf(user["avatar"]);
            rows.append(row);
        }
        break;
    }
    return rows;
}

QString UserPickerSearch::attributeText(const QList<Json> &attributes)
{
    if (attributes.isEmpty())
        return {};
    const Json &last = attributes.last();
    const std::optional<QString> lastId = userPickerSearchTextOf(last["id"]);
    QString title;
    for (const Json &attribute : attributes) {
        const QList<Json> values = nonEmptyArray(attribute["objectAttributeValues"]);
        if (values.isEmpty()) {
            title += userPickerSearchTextOf(last["label"]).value_or(QString());
            continue;
        }
        title += userPickerSearchTextOf(values.first()["displayValue"]).value_or(QString());
        title += userPickerSearchTextOf(attribute["id"]) == lastId ? QStringLiteral(" ") : QStringLiteral(" | ");
    }
    return title;
}

QString UserPickerSearch::avatarAddress(const QString &avatar)
{
    if (!avatar.contains(u'?'))
        return avatar + QStringLiteral("?format=png");
    if (!avatar.contains(QLatin1StringView("size")))
        return avatar + QStringLiteral("&s=48&format=png");
    return avatar + QStringLiteral("&size=xlarge&format=png");
}
