#include "session/accountRestApi.h"

#include "app/Common.h"
#include "session/cookieStore.h"
#include "session/restApi.h"

#include <QUrl>

platform::Json accountRestApi::withoutPassword(const platform::Json &body)
{
    platform::Json out = platform::Json::object();
    for (const auto &[name, value] : body.members()) {
        if (name != u"password")
            out.set(name, value);
    }
    return out;
}

RestPromise accountRestApi::postJSON(QObject *context, const QString &address, const platform::Json &body,
                                     const QString &logMessage)
{
    cookieStore().restoreCookies();

    restApi::Call call;
    call.context = context;
    // The address is the caller's, joined unchanged; tolerant parsing only encodes what may
    // not stand in an address at all.
    QUrl url(address, QUrl::TolerantMode);
    // A "?" inside the query (the identity service's continue address has one) is sent as
    // %3F: every item reads the same once decoded, and strict servers refuse the raw one.
    if (url.query(QUrl::FullyEncoded).contains(u'?'))
        url.setQuery(url.query(QUrl::FullyEncoded).replace(u'?', QStringLiteral("%3F")), QUrl::StrictMode);
    call.request = restApi::request("POST", url);
    call.request.body = platform::HttpRequest::Body::Json;
    call.request.json = body;
    call.logMessage = logMessage;
    call.logValue = LogValue(address);

    auto [promise, resolver] = RestPromise::pending();
    const platform::Json logged = withoutPassword(body);
    restApi::send(call, [resolver = resolver, address, logged](const restApi::Outcome &outcome) {
        auto fail = [&](const platform::HttpFailure &failure) {
            const HttpErrorHandler error = restApi::failureValue(failure);
            Common::logResponseError(LogValue(address), error, std::nullopt, LogValue(logged));
            resolver.reject(error);
        };
        if (outcome.error) {
            fail(*outcome.error);
            return;
        }
        platform::Json json;
        if (const auto failure = restApi::readJSON(*outcome.value, &json)) {
            platform::HttpFailure full = *failure;
            full.method = "POST";
            fail(full);
            return;
        }
        restApi::logInfo(QStringLiteral("======> Response Success :"), LogValue(*outcome.value));
        resolver.fulfil(json);
    });
    return promise;
}
