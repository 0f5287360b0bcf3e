#pragma once

#include "session/CommonLogin.h"
#include "site/Common.h"
#include "platform/core/HttpTypes.h"
#include "platform/core/Json.h"
#include "site/HttpErrorHandler.h"
#include "session/LoginApi.h"
#include "site/CookieStore.h"

#include <QNetworkCookie>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace platform {
class ViewController;
}

// One sign-in attempt of CommonLogin::login, kept together until it ends: what the caller gave,
// the client built for this attempt alone and the request it sends now (the fallback step
// reuses and overwrites address, headers and parameters).
struct LoginAttempt {
    Common owner;
    QPointer<platform::ViewController> presenter;
    // What the attempt's answers are tied to: the presenter, or the application when the
    // caller has none.
    QPointer<QObject> context;
    QString userName;
    QString password;
    // Absent: the portal's login form; present: the JSON login at this path.
    std::optional<QString> path;
    CommonLogin::LoginCompletion completion;

    LoginApi api;
    QString siteAddress;
    QString address;
    platform::HttpHeaders headers;
    LoginApi::Parameters parameters;
    platform::Json jsonParameters;

    // What the JSON login's answer proved beyond its body: its status and the cookies it set.
    std::optional<int> answerStatus;
    QList<QNetworkCookie> answerCookies;

    // The sign-outs counted when the attempt began; one since ends it without a word.
    quint64 signOuts = 0;
    bool signedOutSince() const { return CookieStore::signOutCount() != signOuts; }

    bool finished = false;
    // Calls completion the first time only.
    void finish(bool succeeded, const std::optional<HttpErrorHandler> &failure = std::nullopt)
    {
        if (finished)
            return;
        finished = true;
        if (completion)
            completion(succeeded, failure);
    }
};
