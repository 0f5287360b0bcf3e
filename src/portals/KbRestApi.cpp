#include "portals/KbRestApi.h"

#include "platform/core/UrlBuilder.h"

using platform::UrlBuilder;

namespace {

const platform::HttpHeaders &kbRestApiExperimentalHeaders()
{
    static const platform::HttpHeaders headers{{"X-ExperimentalApi", "opt-in"}};
    return headers;
}

} // namespace

RestPromise KbRestApi::getKBArticles(QObject *context, const QString &page, const QString &searchText) const
{
    const QString site = siteAddress();
    const bool cloud = Common::isCloudSite(site);
    UrlBuilder url(site);
    url.encodedPath(cloud ? cloudArticlePath() : serverArticlePath());
    if (cloud)
        url.query(QStringLiteral("limit"), cloudPageSize).query(QStringLiteral("start"), page);
    else
        url.query(QStringLiteral("resultsPerPage"), serverPageSize).query(QStringLiteral("pageNumber"), page);
    url.query(QStringLiteral("query"), searchText);

    RestCall call(context, "GET", url.build());
    // The entry names the address as a person reads it, the search text unencoded.
    const QString readable = site + (cloud ? cloudArticlePath() + QStringLiteral("?limit=50&start=")
                                           : serverArticlePath() + QStringLiteral("?resultsPerPage=20&pageNumber="))
                             + page + QStringLiteral("&query=") + searchText;
    call.log(QStringLiteral("Get KB articles Through Rest Api :"), readable);
    call.headers(kbRestApiExperimentalHeaders());
    return send(call, site);
}

RestPromise KbRestApi::getRequestTypes(QObject *context, const QString &searchText) const
{
    const QString site = siteAddress();
    UrlBuilder url(site);
    url.encodedPath(requestTypeSearchPath())
        .query(QStringLiteral("resultLimit"), requestTypeLimit)
        .query(QStringLiteral("query"), searchText);
    RestCall call(context, "GET", url.build());
    call.log(QStringLiteral("Get Request List articles Through Rest Api :"),
             site + requestTypeSearchPath() + QStringLiteral("?resultLimit=10&query=") + searchText);
    return send(call, site);
}

RestPromise KbRestApi::send(RestCall &call, const QString &site) const
{
    if (site.trimmed().isEmpty())
        return RestPromise::rejected(refuse(call, QStringLiteral("No site is stored to send the request to")));
    if (!call.request.url.isValid())
        return RestPromise::rejected(refuse(call, QStringLiteral("The stored site address makes no valid URL")));
    return json(call);
}
