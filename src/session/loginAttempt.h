#pragma once

#include "app/Common.h"
#include "platform/core/HttpTypes.h"
#include "platform/core/Json.h"
#include "session/HttpErrorHandler.h"
#include "session/loginApi.h"

#include <QNetworkCookie>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace platform {
class ViewController;
}

// One sign-in attempt of Common::login, kept together until it ends: what the caller gave,
// the client built for this attempt alone and the request it sends now (the fallback step
// reuses and overwrites address, headers and parameters).
struct loginAttempt {
    Common owner;
    QPointer<platform::ViewController> presenter;
    // What the attempt's answers are tied to: the presenter, or the application when the
    // caller has none.
    QPointer<QObject> context;
    QString userName;
    QString password;
    // Absent: the portal's login form; present: the JSON login at this path.
    std::optional<QString> path;
    Common::LoginCompletion completion;

    loginApi api;
    QString siteAddress;
    QString address;
    platform::HttpHeaders headers;
    loginApi::Parameters parameters;
    platform::Json jsonParameters;

    // What the JSON login's answer proved beyond its body: its status and the cookies it set.
    std::optional<int> answerStatus;
    QList<QNetworkCookie> answerCookies;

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
