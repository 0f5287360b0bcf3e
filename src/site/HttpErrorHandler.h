#pragma once

#include "platform/core/HttpTypes.h"
#include "platform/core/Json.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

// The failure value of every REST call: what the HTTP client knew about the failed answer.
// The empty value (every field absent) is a failure too; "no failure" is the absence of an
// HttpErrorHandler, never an empty one.
class HttpErrorHandler {
public:
    // Text of a string-table key in the current language; the key itself when it has none.
    using Localizer = std::function<QString(const QString &key)>;

    // The HTTP status; absent when no HTTP answer arrived.
    std::optional<int> statusCode;
    // The localised description of the failure.
    std::optional<QString> httpErrorMassage;
    // The underlying failure: a platform::HttpFailure for HTTP calls, any other error
    // otherwise. Absent when invalid.
    QVariant errorRecieved;
    // The answer's header fields, names as received; absent when no answer arrived.
    std::optional<QVariantMap> responseHeader;
    // The raw body of the answer, whatever its content type; absent when it had none.
    std::optional<QByteArray> json;
    // Who the call went to: the site with the signed-in session; the site without one (a
    // sign-in, a sign-up or a reset, whose 401 or 403 is the site's refusal of what was
    // typed, never an ended session); or another service with a token of its own, whose
    // refusal is that service's failure and says nothing about the site's session.
    enum class SentTo { SiteWithSession, SiteWithoutSession, Service };
    SentTo sentTo = SentTo::SiteWithSession;
    // Which kept session the call went out with (CookieStore::sessionGeneration()); none
    // when it never left. A refusal of an older one than the kept one says nothing about
    // the session kept now.
    std::optional<quint64> sessionGeneration;

    // The standard fill from a failed HTTP call. The description comes from localize
    // (keys "httpErrorNoConnection", "httpErrorSecureConnection", "httpErrorNetwork",
    // "httpErrorTimedOut", "httpErrorCancelled", "httpErrorStatus" (may hold %1 for the
    // status), "httpErrorContentType"); an untranslated key falls back to the client's own
    // description. Without a localizer every key stays untranslated.
    static HttpErrorHandler fromFailure(const platform::HttpFailure &failure, const Localizer &localize = {});

    // A failure that did not come from the HTTP client: no status, no answer, the error kept
    // in errorRecieved and described by description.
    static HttpErrorHandler fromOtherError(const QVariant &error, const QString &description);

    // The string-table key that describes the failure.
    static QString messageKey(const platform::HttpFailure &failure);

    // The body read as JSON: null when absent or not JSON (ok tells which).
    platform::Json bodyJson(bool *ok = nullptr) const;
    // The HTTP client's failure, when errorRecieved holds one.
    std::optional<platform::HttpFailure> httpFailure() const;
    bool isEmpty() const;

    // No answer: nothing arrived, or a status came without its whole body (the connection
    // dropped, the transfer stalled or ran over its bound, the call was cancelled). Whether
    // the site did what was asked is not known; a status alone proves nothing.
    bool outcomeUnknown() const;
    // The site answered whole with a redirect that the call was not to follow (a sign-in sent
    // on to an identity provider): a known answer, not a missing one.
    bool redirectRefused() const;
};
