#pragma once

#include "site/Common.h"
#include "site/UserInfo.h"
#include "platform/core/HttpTypes.h"
#include "platform/core/Json.h"
#include "platform/core/Promise.h"
#include "site/JudgedAnswer.h"
#include "site/RestPromise.h"
#include "site/CookieStore.h"
#include "site/RestCall.h"

#include <QList>
#include <QNetworkCookie>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <variant>

// The REST client of the signed-out screens: the probes of a typed site address, the
// sign-in posts and the cloud two-step question. Its sign-in calls are the ones whose
// answers may start a kept session (RestCall::Cookies). Every operation takes the
// context object its handler is tied to; the client itself may be a temporary.
class LoginApi {
public:
    using Parameters = QList<QPair<QString, QString>>;
    using DonePromise = platform::Promise<std::monostate, HttpErrorHandler>;

    LoginApi();

    ::CookieStore cookieStore;
    Common common;

    // GET site + "/rest/servicedeskapi/info", 2xx and JSON.
    RestPromise validateSite(QObject *context, const QString &siteAddress);
    // GET site + "/rest/api/2/serverInfo", 2xx and JSON.
    RestPromise getServerInfo(QObject *context, const QString &siteAddress);
    // POST to address: the parameters form-encoded, or, with a path, as a JSON object. Any
    // status whose body is JSON resolves (the caller judges it). The answer's cookies are
    // saved when it says "loginSucceeded": true, and always on the JSON road.
    RestPromise login(QObject *context, const QString &address, const Parameters &parameters,
                      const platform::HttpHeaders &headers, const std::optional<QString> &path = std::nullopt);
    // POST of the parameters as a JSON text to address; any status whose body is JSON
    // resolves with that status and the live cookies the answer set, none of them saved:
    // the caller judges what the answer proves.
    platform::Promise<JudgedAnswer, HttpErrorHandler> jsonLogin(QObject *context, const QString &address,
                                                                const Parameters &parameters,
                                                                const platform::HttpHeaders &headers);
    // The cloud authentication: POST of JSON; a 2xx (and the caller's Accept, if any) whose
    // body is JSON resolves with the status and the live cookies the answer set, none of
    // them saved: only those cookies prove a session, and the caller judges them.
    platform::Promise<JudgedAnswer, HttpErrorHandler> postJSON(QObject *context, const QString &address,
                                                               const platform::Json &parameters,
                                                               const platform::HttpHeaders &headers,
                                                               const std::shared_ptr<UserInfo> &record);
    // As postJSON with any Accept of the caller sent as "*/*", and no success entry in the log.
    platform::Promise<JudgedAnswer, HttpErrorHandler> postJSONAcceptingJSON(QObject *context, const QString &address,
                                                                            const platform::Json &parameters,
                                                                            const platform::HttpHeaders &headers,
                                                                            const std::shared_ptr<UserInfo> &record);
    // POST {"email": email} to the stored site + the two-step action path; a 2xx whose body
    // is JSON resolves.
    RestPromise checkTwoStepLogin(QObject *context, const QString &email);


private:
    static platform::Promise<JudgedAnswer, HttpErrorHandler> authentication(RestCall call);
    // One GET of a typed address's probe path, answered in JSON.
    RestPromise probe(QObject *context, const QString &siteAddress, const QString &path);
};
