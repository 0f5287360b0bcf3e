#pragma once

#include "platform/core/Json.h"
#include "site/RestApi.h"
#include "site/SentRequest.h"

#include <QList>
#include <QPair>
#include <QString>

class QObject;

// The create screen's calls: a new request through REST or through the portal's web form,
// an edit through the request-editing add-on, and three parts of a form's definition. Every
// id goes into the address as a path segment or a query value, encoded as data. Each call
// can be given a SentRequest, through which its owner cancels exactly that call.
class CreateFieldsApi : public RestApi {
public:
    // How long either creation post (the web form's, the REST one) may go without any
    // transfer before it fails as timed out (the request may exist then), on the services'
    // clock.
    int creationTimeoutMs = 60000;

    // POST site + "/rest/servicedeskapi/request", the parameters as JSON.
    RestPromise createIssueThroughRest(QObject *context, const platform::Json &parameters,
                                       const SentRequest &sent = {}) const;
    // POST site + "/rest/jsdutils/1.0/issue/edit", the parameters as JSON; any 2xx body is
    // taken (null when it is no JSON).
    RestPromise editIssueThroughRest(QObject *context, const platform::Json &parameters,
                                     const SentRequest &sent = {}) const;
    // POST site + "/servicedesk/customer/portal/<portal>/create/<request type>", the
    // parameters form-encoded.
    RestPromise createIssueThroughWeb(QObject *context, const QString &portalId, const QString &requestTypeId,
                                      const platform::Json &parameters, const SentRequest &sent = {}) const;
    // GET site + "/rest/servicedeskapi/servicedesk/<desk>/requesttype/<type>/field".
    RestPromise getCreateScreenFields(QObject *context, const QString &serviceDeskId, const QString &requestTypeId,
                                      const SentRequest &sent = {}) const;
    // The Insight portal configuration of a request type: the Insight service-desk path
    // first, the older Insight path when that fails.
    RestPromise getInsightConfig(QObject *context, const QString &requestTypeId, const SentRequest &sent = {}) const;
    // GET site + "/rest/nfeed/3.0/nFeed/field/input/configuration?viewType=EDIT&" + query,
    // the query as the form load built it (already encoded).
    RestPromise getNFeedConfiguration(QObject *context, const QString &query, const SentRequest &sent = {}) const;

    // The web form's body: each key with its value, a list as the key repeated once per
    // element, a Boolean as 1 or 0, an object as its JSON text; null values are left out.
    static QList<QPair<QString, QString>> formFields(const platform::Json &parameters);
    // The parameters as the failure log shows them: without the XSRF token's value.
    static platform::Json loggedParameters(const platform::Json &parameters);

private:
    void limitCreation(RestCall &call) const;
    RestPromise insightConfigAt(QObject *context, const QStringList &path, const QString &requestTypeId,
                                const SentRequest &sent) const;
};
