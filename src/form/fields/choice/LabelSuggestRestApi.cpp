#include "form/fields/choice/LabelSuggestRestApi.h"

#include "platform/core/PercentEncoding.h"
#include "platform/core/UrlBuilder.h"

RestPromise LabelSuggestRestApi::suggest(QObject *context, const QString &portalId, const QString &requestTypeId,
                                         const QString &query, const QString &fieldId, const SentRequest &sent) const
{
    const QString site = siteAddress();
    QList<QPair<QString, QString>> values{{QStringLiteral("query"), query}};
    const QLatin1StringView prefix(customFieldPrefix);
    if (fieldId.contains(prefix))
        values.append({QStringLiteral("customFieldId"), QString(fieldId).remove(prefix)});
    const QString encodedQuery = u'?' + QString::fromLatin1(platform::PercentEncoding::form(values));

    platform::UrlBuilder url(site);
    if (Common::isCloudSite(site)) {
        url.segments({QStringLiteral("rest"), QStringLiteral("servicedesk"), QStringLiteral("1"),
                      QStringLiteral("customer"), QStringLiteral("portal"), portalId, QStringLiteral("requestType"),
                      requestTypeId, QStringLiteral("labels"), QStringLiteral("suggest")});
    } else {
        url.encodedPath(QStringLiteral("/servicedesk/customershim/rest/api/1.0/labels/suggest"));
    }
    const QUrl built = url.encodedPath(encodedQuery).build();
    RestCall call = pickerCall(context, "GET", built, QStringLiteral("Get LabelPicker Rest Api: "),
                               built.toString(QUrl::FullyEncoded),
                               QStringLiteral("======> Get LabelPicker Rest Api Response Success: "));
    call.headers({{QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")}});
    return send(call, sent);
}
