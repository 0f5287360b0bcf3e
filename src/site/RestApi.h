#pragma once

#include "site/Common.h"
#include "site/LogValue.h"
#include "site/UserInfo.h"
#include "platform/core/HttpTypes.h"
#include "platform/core/Promise.h"
#include "site/RestPromise.h"
#include "site/CookieStore.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// The shape of every REST client of the app: the stored site record, a cookie store and a
// Common, plus the one way a call is made. A client operation builds a Call and hands it
// to sendJSON (or to send with an answer rule of its own):
//   - the saved cookies are put back before the request is built,
//   - an INFO entry (logMessage, logValue) is written before sending,
//   - a 2xx answer with a JSON body fulfils the promise and writes the "======> " entry,
//   - anything else is filled into an HttpErrorHandler, logged with
//     Common::logResponseError and rejects the promise.
// Handlers run only while the call's context object lives, so a closed screen is never
// called back; they hold no reference to the client, which may go away meanwhile.
class RestApi {
public:
    using Outcome = platform::Settled<platform::HttpResponse, platform::HttpFailure>;
    using Handler = std::function<void(const Outcome &)>;
    using JsonResolver = platform::Resolver<platform::Json, HttpErrorHandler>;

    struct Call {
        QObject *context = nullptr;
        platform::HttpRequest request;
        // The INFO entry written before sending; none when the message is empty. Its value
        // is the address as a person would read it, the request's URL unless given.
        QString logMessage;
        std::optional<LogValue> logValue;
        // The INFO entry written with the request once the answer is taken.
        QString successMessage = QStringLiteral("======> Response Success :");
    };

    RestApi();
    virtual ~RestApi() = default;
    RestApi(const RestApi &) = default;
    RestApi &operator=(const RestApi &) = default;

    std::shared_ptr<UserInfo> entityInfo;
    ::CookieStore cookies;
    Common common;

    // The stored site address, empty when there is none.
    QString siteAddress() const;

    // Restores the cookies, then sends under the JSON answer rule.
    RestPromise sendJSON(const Call &call);

    // A request with no body, for method and url.
    static platform::HttpRequest request(const QByteArray &method, const QUrl &url);
    // Writes the INFO entry and sends; the outcome reaches handler on the context's thread
    // while the context lives.
    static void send(const Call &call, Handler handler);
    // The JSON answer rule: fulfils with the parsed body of an accepted answer (an empty
    // body only with 204 or 205, as null) and writes successMessage; otherwise fills,
    // logs and rejects.
    static void handleJSONResponse(const platform::HttpRequest &request, const Outcome &outcome,
                                   const JsonResolver &resolver, const QString &successMessage);
    // The body of an accepted answer as JSON, or the failure of an answer that is not.
    static std::optional<platform::HttpFailure> readJSON(const platform::HttpResponse &response, platform::Json *json);
    // A failure of the client or of readJSON as the app's failure value (localised).
    static HttpErrorHandler failureValue(const platform::HttpFailure &failure);
    // Logs the failure of request and rejects with it.
    static void rejectWith(const JsonResolver &resolver, const platform::HttpRequest &request,
                           const HttpErrorHandler &error);
    static void logInfo(const QString &message, const LogValue &value);
};
