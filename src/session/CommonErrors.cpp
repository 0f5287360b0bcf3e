#include "session/CommonLogout.h"
#include "session/CommonLogin.h"
#include "session/CommonErrors.h"

#include "site/Bundle.h"
#include "site/CoreDataStack.h"
#include "platform/core/Clock.h"
#include "platform/core/Json.h"
#include "platform/core/Services.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/EmptyStatePage.h"
#include "platform/ui/Images.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "session/CancelAllSessionTasks.h"
#include "session/ReloginCredentials.h"

#include <QStringDecoder>

namespace {

using Decision = CommonErrors::Decision;

Decision alert(const QString &titleKey, const QString &message = {})
{
    Decision d;
    d.kind = Decision::Kind::Alert;
    d.titleKey = titleKey;
    d.message = message;
    return d;
}

Decision page(EmptyStateApp app, const QString &image)
{
    Decision d;
    d.kind = Decision::Kind::Page;
    d.page = app;
    d.imageName = image;
    return d;
}

Decision relogin(int status)
{
    Decision d;
    d.kind = Decision::Kind::Relogin;
    d.status = status;
    return d;
}

bool hasHeader(const std::optional<QVariantMap> &headers, const QString &name)
{
    if (!headers)
        return false;
    // Header names are case-insensitive on the wire (HTTP/2 sends them in lower case).
    for (auto it = headers->cbegin(); it != headers->cend(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The alert message a readable JSON body makes, or nothing when the body is no JSON object
// or array (a bare value at top level counts as unreadable).
std::optional<QString> messageOfBody(const QByteArray &body)
{
    bool ok = false;
    const platform::Json json = platform::Json::parse(body, &ok);
    if (!ok || !(json.isObject() || json.isArray()))
        return std::nullopt;

    const platform::Json errors = json["errors"];
    if (errors.isArray() && errors.size() > 0) {
        QString text;
        for (const platform::Json &element : errors.elements()) {
            const std::optional<QString> field = element["field"].string();
            const std::optional<QString> message = element["errorMessage"].string();
            if (field && message)
                text += *field + QStringLiteral(" : ") + *message + u'\n';
        }
        return text;
    }
    if (const std::optional<QString> message = json["errorMessage"].string())
        return *message;

    QString text;
    if (json.isArray()) {
        for (const platform::Json &element : json.elements())
            if (const std::optional<QString> value = element.string())
                text += *value + u'\n';
    } else {
        for (const auto &[name, value] : json.members()) {
            if (name == QStringLiteral("reasonCode"))
                continue;
            if (const std::optional<QString> member = value.string())
                text += *member + u'\n';
        }
    }
    return text;
}

QDateTime now()
{
    const platform::Clock *clock = platform::Services::current().clock;
    return clock ? clock->now() : QDateTime::currentDateTimeUtc();
}

} // namespace

struct CommonErrors::Pending {
    QPointer<platform::ViewController> viewController;
    bool isAlert = true;
    QPointer<platform::TableView> listView;
    QPointer<platform::ActivityIndicator> activityIndicator;
    Retry completion;
    // Set by signInAgain(): the caller shows the failure itself.
    std::function<void()> failed;

    bool pageMode() const { return !isAlert && listView; }
};

CommonErrors::CommonErrors(QObject *parent) : QObject(parent)
{
    CoreDataStack store;
    common.entityInfo = store.fetchOrCreate<UserInfo>();
    entityInfo = store.fetchOrCreate<UserInfo>();
}

CommonErrors::~CommonErrors() = default;

Decision CommonErrors::decideError(const std::optional<HttpErrorHandler> &error, bool pageMode)
{
    if (!error)
        return pageMode ? page(EmptyStateApp::noInternet, QStringLiteral("noInternet"))
                        : alert(QStringLiteral("unableToConnect"));
    if (hasHeader(error->responseHeader, QStringLiteral("X-Authentication-Denied-Reason")))
        return alert(QStringLiteral("captchaHelp"));
    if (!error->json)
        return decideStatusCode(*error, pageMode);

    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(*error->json);
    const QByteArray body = decoder.hasError() ? QByteArray() : text.toUtf8();
    if (body.isEmpty())
        return decideStatusCode(*error, pageMode);
    // The site refuses an ended session's requests with 403 and a body as well; signing in
    // again tells. The bound on re-logins shows a refusal that stays.
    if (error->statusCode == 403)
        return relogin(403);
    const std::optional<QString> message = messageOfBody(body);
    if (!message)
        return decideStatusCode(*error, pageMode);
    return alert(QStringLiteral("error"), *message);
}

Decision CommonErrors::decideStatusCode(const HttpErrorHandler &error, bool pageMode)
{
    switch (error.statusCode.value_or(0)) {
    case 401:
        return relogin(401);
    case 403:
        return pageMode ? page(EmptyStateApp::customerRequestsError, QStringLiteral("customerRequestsError"))
                        : alert(QStringLiteral("noPermission"));
    case 404:
        return pageMode ? page(EmptyStateApp::customerRequestsError, QStringLiteral("customerRequestsError"))
                        : alert(QStringLiteral("customerRequestsError"));
    case 500:
    case 501:
        return pageMode ? page(EmptyStateApp::internalServerError, QStringLiteral("noInternet"))
                        : alert(QStringLiteral("internalServerError"));
    default:
        return pageMode ? page(EmptyStateApp::timeOut, QStringLiteral("noInternet"))
                        : alert(QStringLiteral("unableToConnect"));
    }
}

void CommonErrors::handleError(platform::ViewController *viewController, bool isAlert, platform::TableView *listView,
                               const std::optional<HttpErrorHandler> &error,
                               platform::ActivityIndicator *activityIndicator, Retry completion)
{
    apply(decideError(error, !isAlert && listView), viewController, isAlert, listView, activityIndicator,
          std::move(completion));
}

void CommonErrors::handleStatusCode(platform::ViewController *viewController, bool isAlert,
                                    platform::TableView *listView, const HttpErrorHandler &error,
                                    platform::ActivityIndicator *activityIndicator, Retry completion)
{
    apply(decideStatusCode(error, !isAlert && listView), viewController, isAlert, listView, activityIndicator,
          std::move(completion));
}

void CommonErrors::apply(const Decision &decision, platform::ViewController *viewController, bool isAlert,
                         platform::TableView *listView, platform::ActivityIndicator *activityIndicator,
                         Retry completion)
{
    switch (decision.kind) {
    case Decision::Kind::Alert:
        presentAlert(viewController, Bundle::localized(decision.titleKey), decision.message);
        return;
    case Decision::Kind::Page:
        installPage(decision.page, decision.imageName, viewController, listView, std::move(completion));
        return;
    case Decision::Kind::Relogin:
        silentRelogin(decision.status, viewController, isAlert, listView, activityIndicator, std::move(completion));
        return;
    }
}

void CommonErrors::presentAlert(platform::ViewController *viewController, const QString &title, const QString &message)
{
    auto *alert = new platform::AlertController(title, message, platform::AlertController::Style::Alert);
    alert->addAction(Bundle::localized(QStringLiteral("ok")), platform::AlertAction::Style::Default);
    if (viewController)
        viewController->present(alert, true);
    else
        platform::ViewController::presentOnRootViewController(alert, true, {}, false);
}

bool CommonErrors::reloginJustSucceeded() const
{
    return lastRelogin_ && lastRelogin_->secsTo(now()) < reloginRetryWindowSeconds;
}

void CommonErrors::signInAgain(platform::ViewController *viewController, platform::ActivityIndicator *activityIndicator,
                               std::function<void(bool)> done)
{
    Pending pending{viewController, true, nullptr, activityIndicator, [done](bool) {
                        if (done)
                            done(true);
                    }};
    pending.failed = [done] {
        if (done)
            done(false);
    };
    silentRelogin(401, std::move(pending));
}

void CommonErrors::silentRelogin(int status, platform::ViewController *viewController, bool isAlert,
                                 platform::TableView *listView, platform::ActivityIndicator *activityIndicator,
                                 Retry completion)
{
    silentRelogin(status, Pending{viewController, isAlert, listView, activityIndicator, std::move(completion)});
}

void CommonErrors::silentRelogin(int status, Pending pending)
{
    platform::ViewController *viewController = pending.viewController;
    const bool isAlert = pending.isAlert;
    platform::TableView *listView = pending.listView;
    platform::ActivityIndicator *activityIndicator = pending.activityIndicator;
    if (reloginJustSucceeded()) {
        // The retry after a fresh sign-in failed the same way: tell the user rather than
        // signing in again. The next failure after this may try once more.
        lastRelogin_.reset();
        if (activityIndicator)
            activityIndicator->stopAnimating();
        if (pending.failed) {
            pending.failed();
            return;
        }
        if (status == 403) {
            HttpErrorHandler refused;
            refused.statusCode = 403;
            apply(decideStatusCode(refused, pending.pageMode()), viewController, isAlert, listView, nullptr,
                  pending.completion);
            return;
        }
        reloginFailed(viewController, pending.pageMode(), listView, pending.completion);
        return;
    }
    if (waiting_) {
        // One re-login answers every failure that arrives while it runs.
        if (activityIndicator)
            activityIndicator->startAnimating();
        waiting_->append(std::move(pending));
        return;
    }
    auto waiting = std::make_shared<QList<Pending>>();
    waiting->append(std::move(pending));
    startRelogin(waiting);
}

void CommonErrors::startRelogin(const std::shared_ptr<QList<Pending>> &waiting)
{
    waiting_ = waiting;
    QPointer<CommonErrors> self(this);
    // The sign-in answers only while its screen lives: a screen gone meanwhile must not
    // leave later failures waiting for an answer that never comes.
    if (platform::ViewController *viewController = waiting->first().viewController)
        connect(viewController, &QObject::destroyed, this, [self, waiting] {
            if (self && self->waiting_ == waiting)
                self->waiting_.reset();
        });
    ReloginCredentials::read()
        .done(this,
              [self, waiting](const ReloginCredentials::Stored &stored) {
                  for (const Pending &p : *waiting)
                      if (p.activityIndicator)
                          p.activityIndicator->startAnimating();
                  const Pending &first = waiting->first();
                  CommonLogin(self->common).login(
                      first.viewController, stored.userName, stored.password, std::nullopt,
                      [self, waiting](bool succeeded, const std::optional<HttpErrorHandler> &failure) {
                          if (!self)
                              return;
                          if (self->waiting_ == waiting)
                              self->waiting_.reset();
                          for (const Pending &p : *waiting)
                              if (p.activityIndicator)
                                  p.activityIndicator->stopAnimating();
                          if (succeeded) {
                              self->lastRelogin_ = now();
                              for (const Pending &p : *waiting)
                                  if (p.completion)
                                      p.completion(true);
                              return;
                          }
                          if (!failure)
                              return;   // the sign-in has told the user already
                          bool alerted = false;
                          for (const Pending &p : *waiting) {
                              if (p.failed) {
                                  p.failed();
                                  continue;
                              }
                              if (!p.pageMode()) {
                                  if (alerted)
                                      continue;
                                  alerted = true;
                              }
                              self->reloginFailed(p.viewController, p.pageMode(), p.listView, p.completion);
                          }
                      });
              })
        .catchError(this, [self, waiting](const platform::KeychainError &error) {
            if (self->waiting_ == waiting)
                self->waiting_.reset();
            // Only a missing item means the credentials are gone; any other failure of the
            // keyring says nothing about the session.
            if (error.code == platform::KeychainError::Code::NotFound)
                self->presentSignOutAlert(waiting->first().viewController);
            else
                self->presentKeychainAlert(waiting);
        });
}

void CommonErrors::presentKeychainAlert(const std::shared_ptr<QList<Pending>> &waiting)
{
    for (const Pending &p : *waiting)
        if (p.activityIndicator)
            p.activityIndicator->stopAnimating();
    auto *alert = new platform::AlertController(Bundle::localized(QStringLiteral("keychainUnavailable")), QString(),
                                                platform::AlertController::Style::Alert);
    alert->addAction(Bundle::localized(QStringLiteral("cancel")), platform::AlertAction::Style::Cancel);
    QPointer<CommonErrors> self(this);
    alert->addAction(Bundle::localized(QStringLiteral("tapAgain")), platform::AlertAction::Style::Default,
                     [self, waiting](platform::AlertAction *) {
                         if (!self)
                             return;
                         if (self->waiting_) {
                             self->waiting_->append(*waiting);
                             return;
                         }
                         self->startRelogin(waiting);
                     });
    platform::ViewController *viewController = waiting->first().viewController;
    if (viewController)
        viewController->present(alert, true);
    else
        platform::ViewController::presentOnRootViewController(alert, true, {}, false);
}

void CommonErrors::reloginFailed(platform::ViewController *viewController, bool pageMode,
                                 platform::TableView *listView, Retry completion)
{
    if (pageMode)
        installPage(EmptyStateApp::Authorization, QStringLiteral("Authorization"), viewController, listView,
                    std::move(completion));
    else
        presentAlert(viewController, Bundle::localized(QStringLiteral("unAuthorizedError")));
}

void CommonErrors::presentSignOutAlert(platform::ViewController *viewController)
{
    auto *alert = new platform::AlertController(Bundle::localized(QStringLiteral("unAuthorizedError")), QString(),
                                                platform::AlertController::Style::Alert);
    const QString site = entityInfo && entityInfo->url ? *entityInfo->url : QString();
    alert->addAction(Bundle::localized(QStringLiteral("ok")), platform::AlertAction::Style::Cancel,
                     [site](platform::AlertAction *) {
                         CancelAllSessionTasks::run();
                         CommonLogout::logout(site);
                     });
    if (viewController)
        viewController->present(alert, true);
    else
        platform::ViewController::presentOnRootViewController(alert, true, {}, false);
}

void CommonErrors::installPage(EmptyStateApp app, const QString &imageName, platform::ViewController *viewController,
                               platform::TableView *listView, Retry completion)
{
    ConfigurationEmptyState page;
    page.app = app;
    page.isLoading = true;
    page.imageStringName = imageName;
    page.controller = viewController;
    page.otherIssues = QString();
    config = page;
    if (listView)
        platform::EmptyStatePage::attach(listView, this, emptyStateClosure(std::move(completion)));
}

std::function<void(platform::EmptyStatePage *)> CommonErrors::emptyStateClosure(Retry completion)
{
    QPointer<CommonErrors> self(this);
    return [self, completion = std::move(completion)](platform::EmptyStatePage *pageView) {
        if (!self || !self->config || !pageView)
            return;
        configureEmptyStateView(pageView, *self->config, completion, self);
    };
}

void CommonErrors::configureEmptyStateView(platform::EmptyStatePage *page, const ConfigurationEmptyState &config,
                                           const Retry &completion, QObject *context)
{
    using State = platform::StatefulButton::State;
    using Control = ConfigurationEmptyState::ControlState;
    const auto title = config.titleLabelString();
    page->setTitle(title ? title->text : QString(), title ? title->font : QFont(), title ? title->color : QColor());
    const auto detail = config.detailLabelString();
    page->setDetail(detail ? detail->text : QString(), detail ? detail->font : QFont(),
                    detail ? detail->color : QColor());
    page->setImage(config.imageStringName ? platform::Images::findPixmap(*config.imageStringName) : QPixmap());
    const auto button = config.buttonTitle();
    page->setButtonTitle(button.text, State::Normal, button.font, button.color);
    page->setButtonTitle(button.text, State::Highlighted, button.font, button.color);
    page->setButtonBackgroundImage(config.buttonBackgroundImage(Control::Normal), State::Normal);
    page->setButtonBackgroundImage(config.buttonBackgroundImage(Control::Highlighted), State::Highlighted);
    page->setBackgroundColor(QColor());
    page->setShouldDisplay(true);
    page->setFadeIn(true);
    page->setAllowsTouch(true);
    page->setAllowsScroll(true);
    page->onButtonTap(context, [completion] {
        if (completion)
            completion(true);
    });
    page->onContentTap(context, {});
}
