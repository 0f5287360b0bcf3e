// The sign-in: the portal's login form, its flags and the fallbacks of server and
// cloud sites.
#include "site/Bundle.h"
#include "session/CommonLogin.h"
#include "site/LogValue.h"
#include "platform/core/AppSettings.h"
#include "platform/core/Clock.h"
#include "platform/core/Services.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ViewController.h"
#include "site/JSONStringRequest.h"
#include "site/CookieStore.h"
#include "session/LoginApi.h"
#include "session/LoginAttempt.h"
#include "site/RestApi.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMetaObject>

#include <array>
#include <utility>

namespace {

using platform::Json;

const QString kFormLoginPath = QStringLiteral("/servicedesk/customer/user/login");
const QString kJsonLoginPath = QStringLiteral("/rest/tsv/1.0/authenticate?os_authType=none");
const QString kCloudAuthenticationPath = QStringLiteral("/jsd-login/v1/authentication/authenticate");
const QString kIncorrectCredentials = QStringLiteral("Incorrect username or password.");

bool flag(const Json &answer, const char *key) { return answer[key].boolean() == std::optional<bool>(true); }

void presentAlert(platform::ViewController *presenter, const QString &title)
{
    if (!presenter)
        return;
    auto *alert = new platform::AlertController(title, QString(), platform::AlertController::Style::Alert);
    alert->addAction(Bundle::localized(QStringLiteral("ok")), platform::AlertAction::Style::Default);
    presenter->present(alert, true);
}

void setCloudAuthentication(LoginAttempt &attempt, bool acceptAnything)
{
    attempt.address = attempt.siteAddress + kCloudAuthenticationPath;
    attempt.headers = {{"Content-Type", "application/json"}};
    if (acceptAnything)
        attempt.headers.append(qMakePair(QByteArray("Accept"), QByteArray("*/*")));
    Json parameters = Json::object();
    parameters.set("email", Json(attempt.userName));
    parameters.set("password", Json(attempt.password));
    attempt.jsonParameters = parameters;
}

// The JSON login. Unlike the form, its answer is judged by what it proves: the status and
// the cookies it set travel with the body, and nothing is saved before it is judged.
void postJSONLogin(const std::shared_ptr<LoginAttempt> &attempt)
{
    attempt->api.jsonLogin(attempt->context, attempt->address, attempt->parameters, attempt->headers)
        .done(attempt->context,
              [attempt](const JudgedAnswer &answer) {
                  attempt->answerStatus = answer.status;
                  attempt->answerCookies = answer.cookies;
                  CommonLogin::handleLoginResult(attempt, answer.json, std::nullopt);
              })
        .catchError(attempt->context, [attempt](const HttpErrorHandler &error) {
            CommonLogin::handleLoginResult(attempt, std::nullopt, error);
        });
}

bool isSuccessStatus(const std::optional<int> &status) { return status && *status >= 200 && *status < 300; }

} // namespace

void CommonLogin::login(platform::ViewController *presenter, const QString &userName, const QString &password,
                   const std::optional<QString> &path, LoginCompletion completion) const
{
    auto attempt = std::make_shared<LoginAttempt>();
    attempt->owner = common;
    attempt->presenter = presenter;
    attempt->context = answersTo ? answersTo.data()
                       : presenter ? static_cast<QObject *>(presenter)
                                   : QCoreApplication::instance();
    attempt->userName = userName;
    attempt->password = password;
    attempt->path = path;
    attempt->completion = std::move(completion);
    attempt->siteAddress = common.entityInfo && common.entityInfo->url ? *common.entityInfo->url : QString();
    attempt->signOuts = CookieStore::signOutCount();
    if (!attempt->context)
        return;

    if (attempt->siteAddress.isEmpty()) {
        // Nothing to sign in to: the caller hears of it as of a request that never left.
        const HttpErrorHandler error = HttpErrorHandler::fromOtherError(QVariant(), QStringLiteral("No site is stored"));
        QMetaObject::invokeMethod(
            attempt->context.data(), [attempt, error] { attempt->finish(false, error); }, Qt::QueuedConnection);
        return;
    }

    if (!path) {
        attempt->parameters = {{QStringLiteral("os_username"), userName},
                               {QStringLiteral("os_password"), password},
                               {QStringLiteral("os_cookie"), QStringLiteral("true")}};
        attempt->headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
        attempt->address = attempt->siteAddress + kFormLoginPath;
        attempt->api.login(attempt->context, attempt->address, attempt->parameters, attempt->headers)
            .done(attempt->context, [attempt](const Json &answer) { handleLoginResult(attempt, answer, std::nullopt); })
            .catchError(attempt->context,
                        [attempt](const HttpErrorHandler &error) { handleLoginResult(attempt, std::nullopt, error); });
        return;
    }

    attempt->parameters = {{QStringLiteral("username"), userName},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("rememberMe"), QStringLiteral("true")},
                           {QStringLiteral("targetUrl"), QStringLiteral("/servicedesk/customer/portal/1")}};
    attempt->headers = {{"Content-Type", "application/json"}};
    attempt->address = attempt->siteAddress + *path;
    postJSONLogin(attempt);
}

void CommonLogin::handleLoginResult(const std::shared_ptr<LoginAttempt> &attempt, const std::optional<Json> &answer,
                               const std::optional<HttpErrorHandler> &failure)
{
    LoginAttempt &a = *attempt;
    platform::ViewController *presenter = a.presenter;

    if (a.signedOutSince()) {
        // The user signed out while the attempt ran: nothing more is sent with the
        // credentials, nothing is kept, nothing is said.
        a.finish(false);
        return;
    }
    if (!answer) {
        // The one cloud test: the shipped suffix starts with its dot already.
        if (!Common::isCloudSite(a.siteAddress)) {
            a.finish(false, failure.value_or(HttpErrorHandler()));
            return;
        }
        setCloudAuthentication(a, true);
        authenticatePromise(attempt)
            .done(a.context, [attempt](const JudgedAnswer &answer) { authenticated(attempt, answer); })
            .catchError(a.context, [attempt](const HttpErrorHandler &error) {
                if (attempt->signedOutSince()) {
                    attempt->finish(false);
                    return;
                }
                showLoginErrorDetail(error, attempt->presenter,
                                     [attempt](bool ok, const std::optional<HttpErrorHandler> &e) { attempt->finish(ok, e); });
            });
        return;
    }

    const Json &json = *answer;
    const bool jsonLogin = a.path.has_value();
    // The JSON login's status is known; an error status proves nothing, whatever its body says.
    if (flag(json, "loginSucceeded") && (!jsonLogin || isSuccessStatus(a.answerStatus))) {
        if (jsonLogin)
            CookieStore().saveCookies(a.answerCookies);
        a.finish(true);
        return;
    }
    if (flag(json, "captchaFailure")) {
        presentAlert(presenter, Bundle::localized(QStringLiteral("captchaHelp")));
        a.finish(false);
        return;
    }
    // A refusal says why: the user must tell a wrong password from a click that did nothing.
    static const std::array<std::pair<const char *, const char *>, 4> refusals{{
        {"loginFailedByPermissions", "noPermission"},
        {"passwordResetRequired", "passwordResetRequired"},
        {"communicationError", "unableToConnect"},
        {"loginError", "unAuthorized"},
    }};
    for (const auto &[key, message] : refusals) {
        if (flag(json, key)) {
            presentAlert(presenter, Bundle::localized(QString::fromLatin1(message)));
            a.finish(false);
            return;
        }
    }
    if (jsonLogin) {
        const std::optional<QString> message = json["message"].string();
        if (message != kIncorrectCredentials) {
            // Only a session proves a sign-in: an answer without one is a refusal, whatever
            // else it says.
            if (isSuccessStatus(a.answerStatus) && !a.answerCookies.isEmpty()) {
                CookieStore().saveCookies(a.answerCookies);
                a.finish(true);
                return;
            }
            const QString title = message && !message->trimmed().isEmpty() ? *message
                                                                            : Bundle::localized(QStringLiteral("unAuthorized"));
            presentAlert(presenter, title);
            a.finish(false);
            return;
        }
    }
    if (Common::isCloudSite(a.siteAddress)) {
        setCloudAuthentication(a, false);
        authenticateRetryPromise(attempt)
            .done(a.context, [attempt](const JudgedAnswer &answer) { authenticated(attempt, answer); })
            .catchError(a.context, [attempt](const HttpErrorHandler &error) {
                if (attempt->signedOutSince()) {
                    attempt->finish(false);
                    return;
                }
                showLoginErrorDetail(error, attempt->presenter,
                                     [attempt](bool ok, const std::optional<HttpErrorHandler> &e) { attempt->finish(ok, e); });
            });
        return;
    }
    if (!jsonLogin) {
        CommonLogin next(a.owner);
        next.answersTo = a.context;
        next.login(presenter, a.userName, a.password, kJsonLoginPath,
                   [attempt](bool ok, const std::optional<HttpErrorHandler> &e) { attempt->finish(ok, e); });
        return;
    }
    presentAlert(presenter, Bundle::localized(QStringLiteral("unAuthorized")));
    a.finish(false);
}

void CommonLogin::authenticated(const std::shared_ptr<LoginAttempt> &attempt, const JudgedAnswer &answer)
{
    if (attempt->signedOutSince()) {
        attempt->finish(false);
        return;
    }
    // A 2xx proves nothing by itself: only the session it set signs the user in.
    if (answer.cookies.isEmpty()) {
        presentAlert(attempt->presenter, Bundle::localized(QStringLiteral("unAuthorized")));
        attempt->finish(false);
        return;
    }
    CookieStore().saveCookies(answer.cookies);
    attempt->finish(true);
}

platform::Promise<JudgedAnswer, HttpErrorHandler> CommonLogin::authenticatePromise(const std::shared_ptr<LoginAttempt> &attempt)
{
    return attempt->api.postJSONAcceptingJSON(attempt->context, attempt->address, attempt->jsonParameters,
                                              attempt->headers, attempt->owner.entityInfo);
}

platform::Promise<JudgedAnswer, HttpErrorHandler> CommonLogin::authenticateRetryPromise(const std::shared_ptr<LoginAttempt> &attempt)
{
    return attempt->api.postJSON(attempt->context, attempt->address, attempt->jsonParameters, attempt->headers,
                                 attempt->owner.entityInfo);
}

void CommonLogin::showLoginErrorDetail(const HttpErrorHandler &error, platform::ViewController *presenter,
                                  const LoginCompletion &completion)
{
    // The identity service says why in "errorDetail"; any other failure (a page of a proxy,
    // no answer at all) is handed back, for the caller to show as every failure is shown.
    const std::optional<QString> detail = error.bodyJson()["errorDetail"].string();
    if (detail && !detail->trimmed().isEmpty()) {
        presentAlert(presenter, *detail);
        if (completion)
            completion(false, std::nullopt);
        return;
    }
    if (completion)
        completion(false, error);
}
