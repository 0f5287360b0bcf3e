#pragma once

#include "site/RestApi.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The REST client of the request screen and of the actions that change a request: the
// request with its service desk, its attachments, approvals and decisions, transitions,
// sharing, notification subscription, Insight values and the data-feed add-on's values.
// Every operation sends one request at once and answers with the site's JSON (null for an
// empty 204/205); it reads nothing in the answers. Keys, ids and tokens are inserted as
// encoded path segments or query values, so a key taken from a link or a push message
// can never change which address is called. Handlers run only while context lives.
class DetailApi : public RestApi {
public:
    // The action key that subscribes to a request's notifications; any other unsubscribes.
    static QString subscribeActionKey();

    // GET /rest/insight_servicedesk/1.0/servicedesk/insightvalues?issueKey=<key>
    RestPromise getInsightValues(QObject *context, const QString &issueKey) const;
    // GET /rest/servicedeskapi/request/<key>/approval, every page: the answer is the first
    // page's with the values of all pages in order and "isLastPage" true. So are the
    // attachments and the transitions. A later page asks from "start", the rows read so
    // far; a page that fails fails the whole read, so no answer is only part of the list.
    RestPromise getApprovals(QObject *context, const QString &issueKey) const;
    // POST /rest/servicedeskapi/request/<key>/approval/<id> {"decision": decision}
    RestPromise answerApproval(QObject *context, const QString &issueKey, const QString &approvalId,
                               const QString &decision) const;
    // GET /rest/servicedeskapi/request/<key>/transition, every page
    RestPromise getTransitions(QObject *context, const QString &issueKey) const;
    // POST /rest/servicedeskapi/request/<key>/transition/ with the transition id and the
    // comment (an empty comment is sent as an empty body, never left out).
    RestPromise performTransition(QObject *context, const QString &issueKeyOrId, const QString &transitionId,
                                  const QString &comment) const;
    // PUT the participants: ".../participants/<key>/add" with "accountIds" on cloud sites,
    // ".../participants/<key>/share" with "usernames" on server sites.
    RestPromise shareRequest(QObject *context, const QStringList &userIds, const QStringList &organisationIds,
                             const QString &issueKey) const;
    // GET /rest/servicedesk/1/customer/participants/<key>/search?q=<query>: the people and
    // organisations the request can be shared with. An empty query asks for "a" on a cloud
    // site (which lists nobody for an empty one) and for the empty text on a server site.
    RestPromise searchParticipants(QObject *context, const QString &issueKey, const QString &query) const;
    // PUT (subscribeActionKey() exactly) or DELETE /rest/servicedesk/1/customer/notification/
    // subscription/<key or id>, without a body.
    RestPromise setNotificationSubscription(QObject *context, const QString &actionKey,
                                            const QString &issueKeyOrId) const;
    // GET <nFeedCloudServiceURL>/api/items-values/v2/portal/issue/<id> with
    // "authorization: JWT <token>".
    RestPromise getDataFeedCloudValues(QObject *context, const QString &issueId, const QString &token) const;
    // GET /rest/servicedeskapi/request/<key>?expand=serviceDesk
    RestPromise getRequest(QObject *context, const QString &issueKey) const;
    // GET /rest/servicedeskapi/request/<key>/attachment, every page
    RestPromise getRequestAttachments(QObject *context, const QString &issueKey) const;

private:
    // One call of this client: the request entry names the address as the user knows it
    // (before encoding), the success entry is the operation's own.
    static RestCall detailsCall(QObject *context, const QByteArray &method, const QUrl &url, const QString &logMessage,
                                const QString &logAddress, const QString &successMessage);
    // The answer, or a failure without status and nothing sent when the call cannot be made:
    // no address to call (noBase says which), or an empty key or id, which would name
    // another resource (".../request/" is the list of all requests).
    static RestPromise send(const RestCall &call, const QString &base, const QString &noBase,
                            const QStringList &requiredValues);
    // The failure of a call that cannot be made, as send() says it; none when it can.
    static std::optional<HttpErrorHandler> unsendable(const RestCall &call, const QString &base, const QString &noBase,
                                                      const QStringList &requiredValues);
    // Every page of ".../request/<key>/<list>", from the second page on with "start"; the
    // failure group names the answer's headers where the call sends headers of its own.
    static RestPromise readList(QObject *context, const QString &site, const QString &issueKey, const QString &list,
                                const QString &logMessage, const QString &successMessage,
                                const platform::HttpHeaders &headers);
};
