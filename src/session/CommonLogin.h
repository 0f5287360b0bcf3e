#pragma once

#include "platform/core/Json.h"
#include "platform/core/Promise.h"
#include "site/Common.h"
#include "site/HttpErrorHandler.h"
#include "site/JudgedAnswer.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

struct LoginAttempt;

namespace platform {
class ViewController;
}

// Signs in to the stored site of a Common's record with a user name (an e-mail address on
// cloud sites) and a password: the portal's login form, then the JSON login on a server
// site or the cloud authentication on a cloud site.
class CommonLogin {
public:
    using LoginCompletion = std::function<void(bool succeeded, const std::optional<HttpErrorHandler> &failure)>;

    explicit CommonLogin(Common common = Common()) : common(std::move(common)) {}

    Common common;
    // What the attempt's answers are tied to: the presenter unless given. The run's silent
    // re-login gives the session's own object, so it answers whoever waits whatever becomes
    // of the screen that asked first.
    QPointer<QObject> answersTo;

    // completion runs once, with a failure record only when a server site's request
    // failed; a session's cookies are saved only when an answer proves it. Alerts of the
    // sign-in are presented on presenter. Callers pass no path.
    void login(platform::ViewController *presenter, const QString &userName, const QString &password,
               const std::optional<QString> &path, LoginCompletion completion) const;
    static void handleLoginResult(const std::shared_ptr<LoginAttempt> &attempt,
                                  const std::optional<platform::Json> &answer,
                                  const std::optional<HttpErrorHandler> &failure);
    static platform::Promise<JudgedAnswer, HttpErrorHandler> authenticatePromise(
        const std::shared_ptr<LoginAttempt> &attempt);
    static platform::Promise<JudgedAnswer, HttpErrorHandler> authenticateRetryPromise(
        const std::shared_ptr<LoginAttempt> &attempt);
    // The cloud authentication's answer: signed in only when it set a session.
    static void authenticated(const std::shared_ptr<LoginAttempt> &attempt, const JudgedAnswer &answer);
    // The cloud authentication's failure: its body's "errorDetail" as the alert's title, and
    // completion gets (false, none); without one, completion gets (false, the failure).
    static void showLoginErrorDetail(const HttpErrorHandler &error, platform::ViewController *presenter,
                                     const LoginCompletion &completion);
};
