#pragma once

#include "platform/core/HttpTypes.h"
#include "platform/core/Json.h"
#include "site/HttpErrorHandler.h"
#include "site/LogValue.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// What a REST client states about one call; RestApi does the rest. The answer rule is
// chosen by the RestApi operation the call is handed to.
struct RestCall {
    // What the answer's cookies do to the session kept between runs.
    enum class Cookies {
        // A kept session follows the site: cookies it replaces or adds are saved.
        KeepSession,
        // The answer's live cookies become the kept session (an answer that proves a sign-in).
        StartSession,
        // Saved only when the answer's JSON passes startsSession; left alone otherwise.
        StartSessionWhen,
        // Nothing is saved: the caller judges the answer and saves what it proves.
        CallerSaves,
    };

    RestCall() = default;
    RestCall(QObject *context, const QByteArray &method, const QUrl &url);

    // Handlers run only while it lives; a call without one rejects at once.
    QPointer<QObject> context;
    platform::HttpRequest request;

    // The INFO entry written before sending; none when the message is empty. Its value is
    // the address as a person would read it, the request's URL unless given.
    QString logMessage;
    std::optional<LogValue> logValue;
    // The INFO entry written with the request (or the answer) once the answer is taken;
    // none when empty.
    QString successMessage = QStringLiteral("======> Response Success :");
    bool successLogsAnswer = false;
    // How the request is named in the success entry and the failure group; the request
    // itself (method, address, headers, body) unless given, for a body the log must not hold.
    std::optional<LogValue> requestInLog;
    // Written in the failure group as its "Parameters" entry (a body without secrets).
    std::optional<LogValue> failureParameters;
    // A page that cannot be read is written as an exception block with this title and file
    // name; none when the title is empty.
    QString exceptionTitle;
    QString exceptionFile;
    // The failure group names the answer's headers too.
    bool logFailureHeaders = false;

    // The call is made with the signed-in session. The signed-out screens' calls (sign-in,
    // two-step, sign-up, reset, the site probes) are not: their 401 or 403 is the site's
    // refusal of what was typed, never an ended session.
    bool withSession = true;
    // The call goes to another service with a token of its own (set by toService()).
    bool toOwnToken = false;

    // The saved session's cookies go back into the jar before sending; live ones win.
    bool restoresCookies = true;
    Cookies cookies = Cookies::KeepSession;
    std::function<bool(const platform::Json &)> startsSession;

    // JSON answers: an empty body of a 204 or 205 reads as null (an empty body is refused
    // otherwise, and always when this is off), and a body that is no JSON reads as null
    // instead of failing.
    bool emptyAnswerIsNull = true;
    bool unreadableAnswerIsNull = false;
    // JSON answers: an empty body reads as null whatever the 2xx (a call whose answer says
    // nothing but its status); a body that is there must still be JSON.
    bool anyEmptyAnswerIsNull = false;
    // Byte answers: an empty 2xx fails unless its status is 204 or 205, which answer with
    // none by definition.
    bool requiresBody = false;

    // When set, receives the HTTP client's id of the request once it is in flight (0 when
    // nothing went out), so that its owner can cancel exactly this call.
    std::shared_ptr<quint64> sentRequestId;

    RestCall &json(const platform::Json &body);
    RestCall &form(const QList<QPair<QString, QString>> &fields);
    RestCall &headers(const platform::HttpHeaders &headers);
    RestCall &log(const QString &message, const std::optional<LogValue> &value = std::nullopt);
    RestCall &anyStatus();
    // The call goes to another party with a token of its own in its headers: none of the
    // site's cookies go with it, nothing it sets joins the kept session, and its refusal is
    // that service's failure, never the site's ended session.
    RestCall &toService();
    // Who the call goes to, as its failure tells it.
    HttpErrorHandler::SentTo sentTo() const;
};
