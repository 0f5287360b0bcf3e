#include "session/AccountRestApi.h"

#include "site/Common.h"
#include "site/CookieStore.h"
#include "site/RestApi.h"

#include <QUrl>

platform::Json AccountRestApi::withoutPassword(const platform::Json &body)
{
    platform::Json out = platform::Json::object();
    for (const auto &[name, value] : body.members()) {
        if (name != u"password")
            out.set(name, value);
    }
    return out;
}

RestPromise AccountRestApi::postJSON(QObject *context, const QString &address, const platform::Json &body,
                                     const QString &logMessage)
{
    CookieStore().restoreCookies();

    RestApi::Call call;
    call.context = context;
    // The address is the caller's, joined unchanged; tolerant parsing only encodes what may
    // not stand in an address at all.
    QUrl url(address, QUrl::TolerantMode);
    // A "?" inside the query (the identity service's continue address has one) is sent as
    // %3F: every item reads the same once decoded, and strict servers refuse the raw one.
    if (url.query(QUrl::FullyEncoded).contains(u'?'))
        url.setQuery(url.query(QUrl::FullyEncoded).replace(u'?', QStringLiteral("%3F")), QUrl::StrictMode);
    call.request = RestApi::request("POST", url);
    call.request.body = platform::HttpRequest::Body::Json;
    call.request.json = body;
    call.logMessage = logMessage;
    call.logValue = LogValue(address);

    auto [promise, resolver] = RestPromise::pending();
    const platform::Json logged = withoutPassword(body);
    RestApi::send(call, [resolver = resolver, address, logged](const RestApi::Outcome &outcome) {
        auto fail = [&](const platform::HttpFailure &failure) {
            const HttpErrorHandler error = RestApi::failureValue(failure);
            Common::logResponseError(LogValue(address), error, std::nullopt, LogValue(logged));
            resolver.reject(error);
        };
        if (outcome.error) {
            fail(*outcome.error);
            return;
        }
        platform::Json json;
        if (const auto failure = RestApi::readJSON(*outcome.value, &json)) {
            platform::HttpFailure full = *failure;
            full.method = "POST";
            fail(full);
            return;
        }
        RestApi::logInfo(QStringLiteral("======> Response Success :"), LogValue(*outcome.value));
        resolver.fulfil(json);
    });
    return promise;
}
