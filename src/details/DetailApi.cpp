#include "details/DetailApi.h"

#include "platform/core/AppSettings.h"
#include "platform/core/Services.h"
#include "platform/core/UrlBuilder.h"
#include "site/Common.h"

namespace {

using platform::Json;
using platform::UrlBuilder;

const QString kRequestPath = QStringLiteral("/rest/servicedeskapi/request/");
const QString kParticipantsPath = QStringLiteral("/rest/servicedesk/1/customer/participants/");
const QString kSubscriptionPath = QStringLiteral("/rest/servicedesk/1/customer/notification/subscription/");
const QString kInsightValuesPath = QStringLiteral("/rest/insight_servicedesk/1.0/servicedesk/insightvalues");
const QString kDataFeedValuesPath = QStringLiteral("/api/items-values/v2/portal/issue/");

const QString kNoSite = QStringLiteral("No site is stored to send the request to");

QStringList requestSegments(const QString &key)
{
    return {QStringLiteral("rest"), QStringLiteral("servicedeskapi"), QStringLiteral("request"), key};
}

QStringList customerSegments(std::initializer_list<QString> tail)
{
    QStringList segments{QStringLiteral("rest"), QStringLiteral("servicedesk"), QStringLiteral("1"),
                         QStringLiteral("customer")};
    for (const QString &s : tail)
        segments.append(s);
    return segments;
}

const platform::HttpHeaders &approvalHeaders()
{
    static const platform::HttpHeaders headers{{"X-Atlassian-Token", "no-check"}, {"X-ExperimentalApi", "opt-in"}};
    return headers;
}

const platform::HttpHeaders &detailApiExperimentalHeaders()
{
    static const platform::HttpHeaders headers{{"X-ExperimentalApi", "opt-in"}};
    return headers;
}

} // namespace

QString DetailApi::subscribeActionKey() { return QStringLiteral("com.atlassian.servicedesk:cr-subscribe-notification"); }

RestCall DetailApi::detailsCall(QObject *context, const QByteArray &method, const QUrl &url, const QString &logMessage,
                                const QString &logAddress, const QString &successMessage)
{
    RestCall call(context, method, url);
    call.log(logMessage, LogValue(logAddress));
    call.successMessage = successMessage;
    return call;
}

std::optional<HttpErrorHandler> DetailApi::unsendable(const RestCall &call, const QString &base, const QString &noBase,
                                                     const QStringList &requiredValues)
{
    if (base.trimmed().isEmpty())
        return refuse(call, noBase);
    for (const QString &value : requiredValues) {
        if (value.isEmpty())
            return refuse(call, QStringLiteral("The request names no request or item"));
    }
    return std::nullopt;
}

RestPromise DetailApi::send(const RestCall &call, const QString &base, const QString &noBase,
                            const QStringList &requiredValues)
{
    if (const std::optional<HttpErrorHandler> refused = unsendable(call, base, noBase, requiredValues))
        return RestPromise::rejected(*refused);
    return json(call);
}

RestPromise DetailApi::getInsightValues(QObject *context, const QString &issueKey) const
{
    const QString site = siteAddress();
    const RestCall call =
        detailsCall(context, "GET",
                    UrlBuilder(site).encodedPath(kInsightValuesPath).query(QStringLiteral("issueKey"), issueKey).build(),
                    QStringLiteral("Get Insight Details Rest API :"),
                    site + kInsightValuesPath + QStringLiteral("?issueKey=") + issueKey,
                    QStringLiteral("======> Response Success Get Insight Details Rest API:"));
    return send(call, site, kNoSite, {issueKey});
}

RestPromise DetailApi::getApprovals(QObject *context, const QString &issueKey) const
{
    return readList(context, siteAddress(), issueKey, QStringLiteral("approval"), QStringLiteral("Get Approvals Rest API :"),
                    QStringLiteral("======> Response Success Get Approvals Rest API:"), approvalHeaders());
}

RestPromise DetailApi::answerApproval(QObject *context, const QString &issueKey, const QString &approvalId,
                                      const QString &decision) const
{
    const QString site = siteAddress();
    Json body = Json::object();
    body.set(QStringLiteral("decision"), Json(decision));
    // The approval id stays out of the request entry; it is in the request itself.
    RestCall call = detailsCall(context, "POST",
                                UrlBuilder(site)
                                    .segments(requestSegments(issueKey))
                                    .segments({QStringLiteral("approval"), approvalId})
                                    .build(),
                                QStringLiteral("Answer ApprovalRest API :"),
                                site + kRequestPath + issueKey + QStringLiteral("/approval/"),
                                QStringLiteral("======> Response Success Answer ApprovalRest API:"));
    call.json(body).headers(approvalHeaders());
    call.logFailureHeaders = true;
    const RestPromise answer = send(call, site, kNoSite, {issueKey, approvalId});
    // The decision's second success entry names the request once more, right after the first.
    answer.observe([request = call.request](const platform::Settled<Json, HttpErrorHandler> &settled) {
        if (settled.value)
            logInfo(QStringLiteral("Request Rest API :"), LogValue(request));
    });
    return answer;
}

RestPromise DetailApi::getTransitions(QObject *context, const QString &issueKey) const
{
    return readList(context, siteAddress(), issueKey, QStringLiteral("transition"),
                    QStringLiteral("Transition Dialog Rest API :"),
                    QStringLiteral("======> Response Success Transition Dialog Rest API:"), detailApiExperimentalHeaders());
}

RestPromise DetailApi::performTransition(QObject *context, const QString &issueKeyOrId, const QString &transitionId,
                                         const QString &comment) const
{
    const QString site = siteAddress();
    Json additionalComment = Json::object();
    additionalComment.set(QStringLiteral("body"), Json(comment));
    Json body = Json::object();
    body.set(QStringLiteral("id"), Json(transitionId));
    body.set(QStringLiteral("additionalComment"), additionalComment);
    // The site takes the transition at ".../transition/", with the trailing slash.
    RestCall call = detailsCall(context, "POST",
                                UrlBuilder(site)
                                    .segments(requestSegments(issueKeyOrId))
                                    .segments({QStringLiteral("transition"), QString()})
                                    .build(),
                                QStringLiteral("Create Transition Rest API :"),
                                site + kRequestPath + issueKeyOrId + QStringLiteral("/transition/"),
                                QStringLiteral("======> Response Success Create Transition Rest API :"));
    call.json(body).headers(detailApiExperimentalHeaders());
    call.logFailureHeaders = true;
    call.failureParameters = LogValue(body);
    return send(call, site, kNoSite, {issueKeyOrId});
}

RestPromise DetailApi::shareRequest(QObject *context, const QStringList &userIds, const QStringList &organisationIds,
                                    const QString &issueKey) const
{
    const QString site = siteAddress();
    const bool cloud = Common::isCloudSite(site);
    Json body = Json::object();
    body.set(cloud ? QStringLiteral("accountIds") : QStringLiteral("usernames"), Json::fromStringList(userIds));
    body.set(QStringLiteral("organisationIds"), Json::fromStringList(organisationIds));
    // The request entry names the server's address on either kind of site, as support knows it.
    RestCall call =
        detailsCall(context, "PUT",
                    UrlBuilder(site)
                        .segments(customerSegments({QStringLiteral("participants"), issueKey,
                                                    cloud ? QStringLiteral("add") : QStringLiteral("share")}))
                        .build(),
                    QStringLiteral("Share With Rest API :"), site + kParticipantsPath + issueKey + QStringLiteral("/share"),
                    QStringLiteral("======> Response Success Share With Rest API:"));
    call.json(body);
    call.failureParameters = LogValue(body);
    return send(call, site, kNoSite, {issueKey});
}

RestPromise DetailApi::searchParticipants(QObject *context, const QString &issueKey, const QString &query) const
{
    const QString site = siteAddress();
    const QString sent = query.isEmpty() && Common::isCloudSite(site) ? QStringLiteral("a") : query;
    const RestCall call = detailsCall(
        context, "GET",
        UrlBuilder(site)
            .segments(customerSegments({QStringLiteral("participants"), issueKey, QStringLiteral("search")}))
            .query(QStringLiteral("q"), sent)
            .build(),
        QStringLiteral("Get Shared Participants Rest Api: "),
        site + kParticipantsPath + issueKey + QStringLiteral("/search?q=") + sent,
        QStringLiteral("======> Get Shared Participants Rest Api Response Success: "));
    return send(call, site, kNoSite, {issueKey});
}

RestPromise DetailApi::setNotificationSubscription(QObject *context, const QString &actionKey,
                                                   const QString &issueKeyOrId) const
{
    const QString site = siteAddress();
    // Only the exact subscribe key subscribes: anything else is the way out, never a second way in.
    const QByteArray method = actionKey == subscribeActionKey() ? QByteArrayLiteral("PUT") : QByteArrayLiteral("DELETE");
    const RestCall call =
        detailsCall(context, method,
                    UrlBuilder(site)
                        .segments(customerSegments({QStringLiteral("notification"), QStringLiteral("subscription"),
                                                    issueKeyOrId}))
                        .build(),
                    QStringLiteral("Enable or disable Rest API :"), site + kSubscriptionPath + issueKeyOrId,
                    QStringLiteral("======> Response Success Enable or disable Rest API:"));
    return send(call, site, kNoSite, {issueKeyOrId});
}

RestPromise DetailApi::getDataFeedCloudValues(QObject *context, const QString &issueId, const QString &token) const
{
    const platform::AppSettings *settings = platform::Services::current().settings;
    const QString service = settings ? settings->nFeedCloudServiceURL() : QString();
    RestCall call =
        detailsCall(context, "GET",
                    UrlBuilder(service)
                        .segments({QStringLiteral("api"), QStringLiteral("items-values"), QStringLiteral("v2"),
                                   QStringLiteral("portal"), QStringLiteral("issue"), issueId})
                        .build(),
                    QStringLiteral("Get nFeed In Create Screen :"), service + kDataFeedValuesPath + issueId,
                    QStringLiteral("======> Response Success Get nFeed In Create Screen:"));
    // The service is handed the token it needs, never the site's session.
    call.toService();
    call.headers({{"authorization", QByteArrayLiteral("JWT ") + token.toUtf8()}});
    return send(call, service, QStringLiteral("No data-feed service address is configured"), {issueId});
}

RestPromise DetailApi::getRequest(QObject *context, const QString &issueKey) const
{
    const QString site = siteAddress();
    const RestCall call = detailsCall(
        context, "GET",
        UrlBuilder(site).segments(requestSegments(issueKey)).query(QStringLiteral("expand"), QStringLiteral("serviceDesk")).build(),
        QStringLiteral("Details Rest API :"), site + kRequestPath + issueKey + QStringLiteral("?expand=serviceDesk"),
        QStringLiteral("======> Response Success Details Rest API:"));
    return send(call, site, kNoSite, {issueKey});
}

RestPromise DetailApi::getRequestAttachments(QObject *context, const QString &issueKey) const
{
    return readList(context, siteAddress(), issueKey, QStringLiteral("attachment"),
                    QStringLiteral("Details Attachments Rest API :"),
                    QStringLiteral("======> Response Success Details Attachments Rest API:"), {});
}

RestPromise DetailApi::readList(QObject *context, const QString &site, const QString &issueKey, const QString &list,
                                const QString &logMessage, const QString &successMessage,
                                const platform::HttpHeaders &headers)
{
    const PageCall callAt = [=](int start) {
        UrlBuilder address(site);
        address.segments(requestSegments(issueKey)).segment(list);
        if (start > 0)
            address.query(QStringLiteral("start"), start);
        const QString query = start > 0 ? QStringLiteral("?start=%1").arg(start) : QString();
        RestCall call = detailsCall(context, "GET", address.build(), logMessage,
                                    site + kRequestPath + issueKey + u'/' + list + query, successMessage);
        if (!headers.isEmpty()) {
            call.headers(headers);
            call.logFailureHeaders = true;
        }
        return call;
    };
    if (const std::optional<HttpErrorHandler> refused = unsendable(callAt(0), site, kNoSite, {issueKey}))
        return RestPromise::rejected(*refused);
    return allPages(callAt);
}
