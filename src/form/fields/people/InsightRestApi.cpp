#include "form/fields/people/InsightRestApi.h"

#include "platform/core/PercentEncoding.h"
#include "platform/core/UrlBuilder.h"

namespace {

using platform::Json;
using platform::UrlBuilder;

const QString kServiceDeskPath = QStringLiteral("/rest/insight_servicedesk/1.0/");
const QString kObjectsPath = QStringLiteral("/rest/insight/1.0/servicedesk/");
const QString kSearchMessage = QStringLiteral("Get Insight Rest Api: ");
const QString kSearchSuccess = QStringLiteral("======> Get Insight Rest Api Response Success: ");

} // namespace

RestPromise InsightRestApi::getInsightDefaultValue(QObject *context, const QString &fieldId,
                                                   const QString &requestTypeId, const SentRequest &sent) const
{
    const QUrl url = UrlBuilder(siteAddress())
                         .encodedPath(kServiceDeskPath + QStringLiteral("servicedesk"))
                         .segments({fieldId, requestTypeId, QStringLiteral("defaultValue")})
                         .build();
    return send(pickerCall(context, "GET", url, QString(), QString(), QString()), sent);
}

RestPromise InsightRestApi::getInsightObjectsServiceDesk(QObject *context, const Json &resourcePath,
                                                         const QString &requestTypeId, const QString &projectId,
                                                         const QString &fieldId, const std::optional<QString> &query,
                                                         const std::optional<QString> &parentKeys,
                                                         const SentRequest &sent) const
{
    const QString site = siteAddress();
    const QString resource = resourcePath["resourcePathServiceDesk"].stringValue();
    // Each piece of the add-on's path is a segment of its own: a "?" or "#" in it stays data.
    // Without a piece the add-on's own path would be asked instead: no address is built.
    const QStringList pieces = resource.split(u'/', Qt::SkipEmptyParts);
    const QUrl url = pieces.isEmpty() ? QUrl()
                                      : UrlBuilder(site)
                                            .encodedPath(kServiceDeskPath)
                                            .segments(pieces)
                                            .segments({requestTypeId, QStringLiteral("objects")})
                                            .build();
    Json body = Json::object();
    body.set("currentProject", Json(projectId));
    body.set("customFieldId", Json(fieldId));
    if (query)
        body.set("query", Json(*query));
    if (parentKeys)
        body.set("parentKeys", Json(*parentKeys));
    const Json requestFields = resourcePath["customFieldRequestFields"];
    if (requestFields.isArray())
        body.set("customFieldRequestFields", requestFields);

    RestCall call = pickerCall(context, "POST", url, kSearchMessage,
                               site + kServiceDeskPath + resource + u'/' + requestTypeId + QStringLiteral("/objects"),
                               kSearchSuccess);
    call.json(body);
    // The body is written once, as the failure's parameters; the log cleans the web-form
    // values it carries (the site's own token among them) by their field ids.
    call.requestInLog = withoutBody(call.request);
    call.failureParameters = LogValue(body);
    return send(call, sent);
}

RestPromise InsightRestApi::getInsightObjects(QObject *context, const std::optional<QString> &parentKeys,
                                              const QString &requestTypeId, const std::optional<QString> &query,
                                              const QString &fieldId, const SentRequest &sent) const
{
    const QString site = siteAddress();
    const QString search = parentKeys ? QStringLiteral("referencedobjects") : QStringLiteral("objects");
    QList<QPair<QString, QString>> items;
    items.append({QStringLiteral("query"), query.value_or(QString())});
    QString built = site + kObjectsPath + requestTypeId + u'/' + search + QStringLiteral("?query=") + query.value_or(QString());
    if (parentKeys) {
        items.append({QStringLiteral("parentKeys"), *parentKeys});
        built += QStringLiteral("&parentKeys=") + *parentKeys;
    }
    items.append({QStringLiteral("customFieldId"), fieldId});
    built += QStringLiteral("&customFieldId=") + fieldId;
    const QUrl url = UrlBuilder(site)
                         .encodedPath(kObjectsPath)
                         .segments({requestTypeId, search})
                         .encodedPath(u'?' + QString::fromLatin1(platform::PercentEncoding::form(items)))
                         .build();
    return send(pickerCall(context, "GET", url, kSearchMessage, built, kSearchSuccess), sent);
}
