#include "form/fields/people/UserPickerRestApi.h"

#include "platform/core/PercentEncoding.h"
#include "platform/core/UrlBuilder.h"

namespace {

using platform::Json;
using platform::UrlBuilder;

const QString kSuccess = QStringLiteral("======> Model Rest API Response Success: ");

} // namespace

RestPromise UserPickerRestApi::getUserPickerValues(QObject *context, const QString &portalId, const QString &query,
                                                   const QString &fieldId, const QString &projectId,
                                                   const QString &fieldConfigId, const SentRequest &sent) const
{
    const QString site = siteAddress();
    const QByteArray values = platform::PercentEncoding::form({{QStringLiteral("query"), query},
                                                               {QStringLiteral("fieldName"), fieldId},
                                                               {QStringLiteral("projectId"), projectId},
                                                               {QStringLiteral("fieldConfigId"), fieldConfigId}});
    // The path holds the portal id encoded already.
    const QUrl url = UrlBuilder(site)
                         .encodedPath(common.userSearchPath(site, portalId) + u'?' + QString::fromLatin1(values))
                         .build();
    return send(pickerCall(context, "GET", url, QStringLiteral("Get UserPicker Rest Api: "),
                           url.toString(QUrl::FullyEncoded), kSuccess),
                sent);
}

RestPromise UserPickerRestApi::getCmdbObjectPickerValues(QObject *context, const QString &portalId,
                                                         const QString &requestTypeId, const QString &fieldId,
                                                         const std::optional<Json> &fieldValueMap,
                                                         const QString &query, const SentRequest &sent) const
{
    const QString site = siteAddress();
    const QUrl url = UrlBuilder(site)
                         .segments({QStringLiteral("rest"), QStringLiteral("servicedesk"), QStringLiteral("cmdb"),
                                    QStringLiteral("1"), QStringLiteral("customer"), QStringLiteral("portal"), portalId,
                                    QStringLiteral("request"), requestTypeId, QStringLiteral("field"), fieldId,
                                    QStringLiteral("autocomplete")})
                         .build();
    const QString built = site + QStringLiteral("/rest/servicedesk/cmdb/1/customer/portal/") + portalId
                          + QStringLiteral("/request/") + requestTypeId + QStringLiteral("/field/") + fieldId
                          + QStringLiteral("/autocomplete");
    Json body = Json::object();
    body.set("fieldValueMap", fieldValueMap && fieldValueMap->isObject() ? *fieldValueMap : Json());
    body.set("query", Json(query));
    RestCall call =
        pickerCall(context, "POST", url, QStringLiteral("Get getCmdbObjectPickerValues Rest Api: "), built, kSuccess);
    call.json(body);
    call.requestInLog = withoutBody(call.request);
    return send(call, sent);
}
