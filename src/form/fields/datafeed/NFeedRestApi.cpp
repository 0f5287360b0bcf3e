#include "form/fields/datafeed/NFeedRestApi.h"

#include "platform/core/AppSettings.h"
#include "platform/core/HtmlDocument.h"
#include "platform/core/PercentEncoding.h"
#include "platform/core/Services.h"
#include "platform/core/UrlBuilder.h"
#include "site/LogFile.h"

#include <QObject>
#include <QStringList>

using platform::Json;
using platform::UrlBuilder;

namespace {

QString encoded(const QString &text) { return QString::fromLatin1(platform::PercentEncoding::component(text)); }

QString cloudService()
{
    const platform::AppSettings *settings = platform::Services::current().settings;
    return settings ? settings->nFeedCloudServiceURL() : QString();
}

} // namespace

RestPromise NFeedRestApi::nFeedOptionApi(QObject *context, const Json &query) const
{
    const QString site = siteAddress();
    RestCall call(context, "POST",
                  UrlBuilder(site).encodedPath(QStringLiteral("/rest/nfeed/3.0/nFeed/field/input/options")).build());
    call.json(query);
    call.log(QStringLiteral("Get nFeed Option Api: "), LogValue(call.request.url));
    call.successMessage = QStringLiteral("======> Get nFeed Option Api Response Success: ");
    call.successLogsAnswer = true;
    call.failureParameters = LogValue(query);
    return json(call);
}

QString NFeedRestApi::dependencyQuery(const QList<Dependency> &dependencies)
{
    if (dependencies.isEmpty())
        return {};
    QStringList ids;
    QStringList pairs;
    for (const Dependency &d : dependencies) {
        ids.append(encoded(d.first));
        pairs.append(encoded(d.first) + u'=' + encoded(d.second));
    }
    return QStringLiteral("&parentIds=") + ids.join(u',') + u'&' + pairs.join(u'&');
}

RestPromise NFeedRestApi::nFeedOptionApiCloud(QObject *context, const QString &fieldId, const QString &projectId,
                                              const QString &ticketTypeId, const QList<Dependency> &dependencies,
                                              const QString &authorization) const
{
    const QUrl url = UrlBuilder(cloudService())
                         .segments({QStringLiteral("api"), QStringLiteral("items-options"), QStringLiteral("v2"),
                                    QStringLiteral("portal"), fieldId})
                         .encodedPath(QStringLiteral("?projectId=") + encoded(projectId)
                                      + QStringLiteral("&ticketTypeId=") + encoded(ticketTypeId)
                                      + dependencyQuery(dependencies))
                         .build();
    RestCall call(context, "GET", url);
    // The service is handed the token it needs, never the site's session.
    call.toService();
    call.log(QStringLiteral("Get nFeed Option Api Cloud: "), LogValue(url.toString(QUrl::FullyEncoded)));
    call.successMessage = QStringLiteral("======> Get nFeed Option Api Cloud Response Success: ");
    call.successLogsAnswer = true;
    call.headers({{"authorization", authorization.toUtf8()}});
    // The log names the request without its token.
    platform::HttpRequest shown;
    shown.method = call.request.method;
    shown.url = url;
    call.requestInLog = LogValue(shown);
    return json(call);
}

RestApi::Answer<QString> NFeedRestApi::nFeedTokenCloud(QObject *context, const QString &pageURL) const
{
    CookieStore().restoreCookies();
    logInfo(QStringLiteral("Get nFeed Token Cloud :"), LogValue(pageURL));
    if (pageURL.trimmed().isEmpty())
        return Answer<QString>::resolved(QString());
    RestCall call(context, "GET", UrlBuilder(pageURL).build());
    call.restoresCookies = false;
    // The success entry is written below, once it is known whether a token came; the page
    // itself (the token in it) is never written.
    call.successMessage.clear();
    return bytes(call).then(context, [pageURL](const QByteArray &body) {
        const std::optional<platform::HtmlDocument> document = platform::HtmlDocument::parse(body);
        if (!document && !body.trimmed().isEmpty())
            LogFile::shared().logExceptionBlock(QStringLiteral("Get nFeed Token Cloud Exception"),
                                                QStringLiteral("NFeedRestApi"), std::nullopt, std::nullopt,
                                                std::nullopt, std::nullopt,
                                                QStringLiteral("The page could not be read as HTML"));
        const QString token =
            document ? document->headMetaContent(QStringLiteral("jwtToken")).value_or(QString()) : QString();
        logInfo(QStringLiteral("======> Get nFeed Token Cloud Success :"),
                LogValue(pageURL + (token.isEmpty() ? QStringLiteral(" (no token)") : QStringLiteral(" (a token)"))));
        return token;
    });
}
