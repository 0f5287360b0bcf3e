#include "session/AccountRestApi.h"

#include "site/Common.h"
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
    // The address is the caller's, joined unchanged; tolerant parsing only encodes what may
    // not stand in an address at all.
    QUrl url(address, QUrl::TolerantMode);
    // A "?" inside the query (the identity service's continue address has one) is sent as
    // %3F: every item reads the same once decoded, and strict servers refuse the raw one.
    if (url.query(QUrl::FullyEncoded).contains(u'?'))
        url.setQuery(url.query(QUrl::FullyEncoded).replace(u'?', QStringLiteral("%3F")), QUrl::StrictMode);
    RestCall call(context, "POST", url);
    call.json(body).log(logMessage, LogValue(address));
    call.failureParameters = LogValue(withoutPassword(body));
    // A password goes to the address it is posted to and nowhere else: a redirect of it is
    // a failure.
    call.request.followRedirects = !body.contains("password");
    call.successLogsAnswer = true;
    // Made before any sign-in: a refusal is of what was typed.
    call.withSession = false;
    return RestApi::json(call);
}
