#include "notifications/NotificationSettings.h"

#include "notifications/CompanionCall.h"
#include "notifications/PendingWithdrawal.h"
#include "platform/core/CookieJar.h"
#include "platform/core/HttpClient.h"
#include "platform/core/PercentEncoding.h"
#include "platform/core/Services.h"
#include "platform/core/UserDefaults.h"
#include "site/Common.h"
#include "site/CookieStore.h"
#include "site/CoreDataStack.h"
#include "site/ShellRoutes.h"
#include "site/UserDetails.h"
#include "site/UserInfo.h"

namespace {

std::weak_ptr<NotificationSettings> &signInService()
{
    static std::weak_ptr<NotificationSettings> service;
    return service;
}

QString storedToken()
{
    const platform::UserDefaults *defaults = platform::Services::current().defaults;
    return defaults ? defaults->string(QStringLiteral("token")).value_or(QString()) : QString();
}

// The push client's current token replaces the stored one; the call that asked goes with
// the token stored before, as the push client answers in its own time.
void refreshStoredToken()
{
    const std::optional<QString> token = ShellRoutes::pushToken();
    if (!token)
        return;
    if (token->isEmpty())
        Common::savePushToken(std::nullopt, QStringLiteral("no registration token yet"));
    else
        Common::savePushToken(token, std::nullopt);
}

// The values of a registration call; none when it would name no user or no device.
std::optional<CompanionCall::QueryItems> registrationItems(const CompanionCall &companion, QString *why)
{
    const std::optional<QString> key = companion.userKey();
    if (!key) {
        *why = QStringLiteral("The signed-in user has no key the companion component knows");
        return std::nullopt;
    }
    const QString token = storedToken();
    if (token.isEmpty()) {
        *why = QStringLiteral("The push client has not made a token for this device yet");
        return std::nullopt;
    }
    CompanionCall::QueryItems items = {
        {QStringLiteral("userKey"), *key},
        {QStringLiteral("deviceType"), QStringLiteral("ios")},
        {QStringLiteral("token"), token},
    };
    items.append(companion.siteItems());
    return items;
}

HttpErrorHandler serviceFailure(const QString &why) { return HttpErrorHandler::fromOtherError(QVariant(), why); }

} // namespace

NotificationSettings::NotificationSettings(QObject *parent) : QObject(parent)
{
    if (entityInfo)
        signInSite_ = entityInfo->url;
}

NotificationSettings::~NotificationSettings()
{
    // Nobody is left waiting on a service that goes.
    const HttpErrorHandler gone = serviceFailure(QStringLiteral("The push registration service has ended"));
    if (current_)
        settle(*current_, gone, {});
    for (Step &step : waiting_)
        settle(step, gone, {});
}

std::shared_ptr<NotificationSettings> NotificationSettings::forSignIn()
{
    std::shared_ptr<NotificationSettings> service = signInService().lock();
    if (service && service->isOfStoredSignIn())
        return service;
    // Released from the event loop: the last holder may be one of its own handlers.
    service = std::shared_ptr<NotificationSettings>(new NotificationSettings,
                                                    [](NotificationSettings *s) { s->deleteLater(); });
    signInService() = service;
    return service;
}

bool NotificationSettings::isOfStoredSignIn() const
{
    // A sign-out deletes the site record; the next sign-in fills a new one.
    const std::shared_ptr<UserInfo> stored = CoreDataStack().fetchOrCreate<UserInfo>();
    return stored && stored == entityInfo && stored->url == signInSite_;
}

QString NotificationSettings::pushRegistrationQuery()
{
    const std::shared_ptr<UserDetails> user = CoreDataStack().fetchOrCreate<UserDetails>();
    QString why;
    const std::optional<CompanionCall::QueryItems> items =
        registrationItems(CompanionCall(siteAddress(), user.get()), &why);
    refreshStoredToken();
    return items ? QStringLiteral("?") + QString::fromLatin1(platform::PercentEncoding::query(*items)) : QString();
}

NotificationSettings::Answer NotificationSettings::registerPushToken() { return enqueue(Kind::Register); }

NotificationSettings::Answer NotificationSettings::unregisterPushToken() { return enqueue(Kind::Unregister); }

void NotificationSettings::syncPushRegistration(QObject *context, Completion completion)
{
    Waiter waiter{context, std::move(completion)};
    // Asked for while a call runs: one re-synchronisation after it serves every such
    // request, and it reads the switch only when it starts.
    if (!waiting_.empty() && waiting_.back().kind == Kind::Sync) {
        waiting_.back().waiters.push_back(std::move(waiter));
        return;
    }
    Step step;
    step.kind = Kind::Sync;
    step.waiters.push_back(std::move(waiter));
    waiting_.push_back(std::move(step));
    runNext();
}

NotificationSettings::Answer NotificationSettings::enqueue(Kind kind)
{
    auto [promise, resolver] = Answer::pending();
    Step step;
    step.kind = kind;
    step.resolver = resolver;
    waiting_.push_back(std::move(step));
    runNext();
    return promise;
}

void NotificationSettings::runNext()
{
    if (current_)
        return;
    if (waiting_.empty()) {
        keepAlive_.reset();
        return;
    }
    current_ = std::move(waiting_.front());
    waiting_.pop_front();
    if (!keepAlive_)
        keepAlive_ = weak_from_this().lock();

    if (!isOfStoredSignIn()) {
        finishStep(serviceFailure(QStringLiteral("The sign-in ended before the push registration call was made")), {});
        return;
    }
    const std::shared_ptr<UserDetails> user = CoreDataStack().fetchOrCreate<UserDetails>();
    const bool registering = current_->kind == Kind::Register || (current_->kind == Kind::Sync && user && user->switchIsOn);
    auto sendNow = [this, registering, user] {
        send(registering, user)
            .done(this, [this](const QByteArray &answer) { finishStep(std::nullopt, answer); })
            .catchError(this, [this](const HttpErrorHandler &failure) { finishStep(failure, {}); });
    };
    // A withdrawal left over from an earlier sign-in goes first: arriving after this
    // registration, it could take this device's notifications away again.
    if (registering && !PendingWithdrawal::isEmpty())
        PendingWithdrawal::sendAll(this, sendNow);
    else
        sendNow();
}

bool NotificationSettings::keepWithdrawal()
{
    const std::shared_ptr<UserDetails> user = CoreDataStack().fetchOrCreate<UserDetails>();
    const CompanionCall companion(siteAddress(), user.get());
    QString why;
    const std::optional<CompanionCall::QueryItems> items = registrationItems(companion, &why);
    if (user)
        user->isNotificationEnabled = false;
    if (!items)
        return false;
    PendingWithdrawal::Entry entry;
    entry.url = companion.url(QStringLiteral("/CustomerLogout"), *items);
    if (!entry.url.isValid())
        return false;
    if (!companion.isCloud()) {
        CookieStore().restoreCookies();
        const platform::HttpClient *http = platform::Services::current().http;
        if (http && http->cookieJar()) {
            QByteArrayList pairs;
            for (const QNetworkCookie &cookie : http->cookieJar()->cookiesFor(entry.url))
                pairs.append(cookie.name() + '=' + cookie.value());
            entry.cookieHeader = pairs.join("; ");
        }
    }
    return PendingWithdrawal::keep(entry);
}

void NotificationSettings::finishStep(const std::optional<HttpErrorHandler> &failure, const QByteArray &answer)
{
    if (!current_)
        return;
    Step step = std::move(*current_);
    current_.reset();
    settle(step, failure, answer);
    runNext();
}

void NotificationSettings::settle(Step &step, const std::optional<HttpErrorHandler> &failure, const QByteArray &answer)
{
    if (step.resolver) {
        if (failure)
            step.resolver->reject(*failure);
        else
            step.resolver->fulfil(answer);
    }
    for (const Waiter &waiter : step.waiters) {
        if (!waiter.context || !waiter.completion)
            continue;
        if (failure)
            waiter.completion(QStringLiteral("error"), false, failure);
        else
            waiter.completion(std::nullopt, true, std::nullopt);
    }
}

NotificationSettings::Answer NotificationSettings::send(bool registering, const std::shared_ptr<UserDetails> &user)
{
    const CompanionCall companion(siteAddress(), user.get());
    QString why;
    const std::optional<CompanionCall::QueryItems> items = registrationItems(companion, &why);
    refreshStoredToken();
    const QString path = registering ? QStringLiteral("/Customer") : QStringLiteral("/CustomerLogout");
    RestCall call = companion.call(this, "POST", companion.url(path, items.value_or(CompanionCall::QueryItems())));
    call.log(registering ? QStringLiteral("Register Rest API :") : QStringLiteral("unRegister Rest API :"));
    // An empty 2xx answer proves nothing; a 204 or 205 says "done" without a body.
    call.requiresBody = true;

    Answer answer = [&] {
        if (!items)
            return Answer::rejected(RestApi::refuse(call, why));
        if (!call.request.url.isValid())
            return Answer::rejected(RestApi::refuse(call, QStringLiteral("The companion component has no valid address")));
        return RestApi::bytes(call);
    }();
    answer.done(this, [user, registering](const QByteArray &) {
              if (user)
                  user->isNotificationEnabled = registering;
          })
        .catchError(this, [user](const HttpErrorHandler &) {
            if (user)
                user->isNotificationEnabled = false;
        });
    return answer;
}
