#include "app/AppDelegate.h"

#include "attachments/AttachmentField.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPixmapCache>
#include <QUrlQuery>
#include <QUuid>

#include "site/Bundle.h"
#include "site/CoreDataStack.h"
#include "site/LogFile.h"
#include "app/ShellLog.h"
#include "site/UserInfo.h"
#include "app/DailyCheckCompletion.h"
#include "app/LastAccessDate.h"
#include "app/SwitchScreen.h"
#include "details/Details.h"
#include "details/DetailsNavigationController.h"
#include "notifications/PendingWithdrawal.h"
#include "platform/core/AppPaths.h"
#include "session/CancelAllSessionTasks.h"
#include "session/CloseWhileSending.h"
#include "session/LoginFunctions.h"
#include "session/SiteOrigin.h"
#include "platform/core/Origin.h"
#include "platform/core/AppSettings.h"
#include "platform/core/Clock.h"
#include "platform/core/HttpClient.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/PushMessaging.h"
#include "platform/core/Services.h"
#include "platform/core/SystemClock.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/DesktopHandoff.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/Style.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/UserNotificationCenter.h"
#include "platform/ui/Window.h"

namespace {
const QString kAppDelegateReceiveData = QStringLiteral("ReceiveData");
const QString kFcmToken = QStringLiteral("FCMToken");
const QString kToken = QStringLiteral("token");
const QString kAppDidInstall = QStringLiteral("app-did-install");
const QString kAppVersionDidChange = QStringLiteral("app-version-did-change");

platform::Services &services() { return platform::Services::current(); }

platform::Clock &appClock()
{
    if (platform::Clock *c = services().clock)
        return *c;
    static platform::SystemClock system;
    return system;
}

std::optional<QString> appDelegateTextOf(const platform::Json &payload, const char *key)
{
    const platform::Json value = payload[key];
    if (!value.isString())
        return std::nullopt;
    return value.stringValue();
}
} // namespace

AppDelegate::AppDelegate(QObject *parent) : QObject(parent)
{
    platform::Fonts::overrideSystemFonts();
    platform::Style::install();
}

AppDelegate::~AppDelegate()
{
    // The window's screens may still reach the delegate while they go.
    window_.reset();
    if (replacedDesktop_)
        platform::DesktopHandoff::setDesktop({});
}

void AppDelegate::setBrowser(std::function<bool(const QUrl &)> open)
{
    replacedDesktop_ = bool(open);
    platform::DesktopHandoff::setDesktop(std::move(open));
}

AppDelegate *AppDelegate::shared()
{
    platform::Application *app = platform::Application::instance();
    return app ? dynamic_cast<AppDelegate *>(app->delegate()) : nullptr;
}

platform::Window *AppDelegate::window() const { return window_.get(); }

platform::PushMessaging &AppDelegate::messaging()
{
    if (!messaging_) {
        static const platform::AppPaths fallback;
        messaging_ = std::make_unique<platform::PushMessaging>(services().paths ? *services().paths : fallback);
    }
    return *messaging_;
}

platform::UserNotificationCenter &AppDelegate::notificationCenter()
{
    if (!notifications_)
        setNotificationCenter(std::make_unique<platform::UserNotificationCenter>());
    return *notifications_;
}

void AppDelegate::setNotificationCenter(std::unique_ptr<platform::UserNotificationCenter> center)
{
    notifications_ = std::move(center);
    connect(notifications_.get(), &platform::UserNotificationCenter::notificationActivated, this,
            [this](const platform::Json &payload) {
                if (platform::Application *app = platform::Application::instance())
                    app->openNotification(payload);
                else
                    didReceiveNotificationResponse(payload);
            });
}

platform::UpdateChecker &AppDelegate::updateChecker()
{
    if (!updates_) {
        static platform::HttpClient *fallbackHttp = nullptr;
        if (!services().http && !fallbackHttp)
            fallbackHttp = new platform::HttpClient(QCoreApplication::instance());
        platform::HttpClient &http = services().http ? *services().http : *fallbackHttp;
        const QString address = services().settings ? services().settings->updateCheckURL() : QString();
        updates_ = std::make_unique<platform::UpdateChecker>(http, address, QCoreApplication::applicationVersion());
    }
    return *updates_;
}

// ---- Launch ---------------------------------------------------------------------------

bool AppDelegate::didFinishLaunching(platform::Application &app)
{
    optionallyStoreTheFirstLaunchFlag = true;
    // Settings of an old version decide who is signed in, so they are copied before the
    // first screen is chosen; without them this reads the preferences only.
    migrateLegacyDefaults();
    // The first screen may ask for the push token; it is kept on disk after the first frame.
    messaging().prepareToken();
    platform::TabBar::setDefaultUnselectedItemTintColor(platform::NamedColors::color(QStringLiteral("UnselectedTabColor")));

    // The first screen is built before the window shows, so the first frame is the real one.
    window_ = std::make_unique<platform::Window>();
    window_->setWindowTitle(QStringLiteral("Kelvaron"));
    CloseWhileSending::guard(window_.get());
    if (platform::ViewController *first = SwitchScreen::firstRootViewController())
        window_->setRootViewController(first);
    // What the work after the first frame keeps (the language, the day's access, the push
    // token) reaches the disk in one write, released once that work has run.
    connect(&app, &platform::Application::firstFrameShown, this, [] {
        if (platform::UserDefaults *defaults = services().defaults)
            defaults->holdWrites();
    }, Qt::SingleShotConnection);
    // Before the first screen appears: what it defers until the frame is out may need the
    // push registration.
    app.afterFirstFrame(this, [this] { finishLaunchingAfterFirstFrame(); });
    window_->makeKeyAndVisible();
    return true;
}

void AppDelegate::finishLaunchingAfterFirstFrame()
{
    messaging().configure();
    // A desktop has a hardware keyboard: there is no on-screen keyboard to keep fields clear of.
    connect(&messaging(), &platform::PushMessaging::didReceiveRegistrationToken, this,
            [this](const QString &token) {
                if (platform::Application *a = platform::Application::instance())
                    a->receivePushToken(token);
                else
                    storePushToken(token.isEmpty() ? std::nullopt : std::optional<QString>(token));
            });
    removeOldFiles();
    // Recordings and edited photos of earlier runs belong to no form any more; left, they
    // would make a name typed for a new recording look taken.
    AttachmentField::sweepLeftFiles();
    LogFile::shared().log(QString(), QStringLiteral("Created Log File"), LogFile::shared().formatDate(appClock().now()));
    notificationCenter().requestAuthorization();
    refreshBadgeFromDeliveredNotifications();
    // Withdrawals an earlier sign-out could not deliver are tried again at each start.
    PendingWithdrawal::sendAll(this);
    // Remote registration: the push client's token above stands for the device's registration.

    // Queued behind the token's delivery, which configure() posted above.
    QMetaObject::invokeMethod(this, [] {
        if (platform::UserDefaults *defaults = services().defaults; defaults && defaults->writesHeld())
            defaults->releaseWrites();
    }, Qt::QueuedConnection);
}

void AppDelegate::migrateLegacyDefaults()
{
    if (!services().defaults)
        return;
    CoreDataStack store;
    store.migrateLegacyDefaults(*services().defaults);
}

QStringList AppDelegate::lastingEntryNames()
{
    // The store, the preferences and the push registration are the app's state, not
    // leftovers: losing them would sign the user out every five days. A withdrawal not yet
    // delivered stays until it is: without it the signed-out user's notifications keep
    // coming to this device.
    return {CoreDataStack::storeFileName(), QStringLiteral("user-defaults.ini"), QStringLiteral("push"),
            PendingWithdrawal::fileName()};
}

void AppDelegate::removeOldFiles()
{
    const QDateTime threshold = appClock().now().addSecs(-oldFileAgeSeconds);
    if (!services().paths)
        return;
    const QString folder = services().paths->privateDataDir();
    QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) {
        qCWarning(lcAppShell) << "Cannot cleanup the old files: " << "no private data folder";
        return;
    }
    QStringList lasting = lastingEntryNames();
    if (services().defaults)
        lasting.append(QFileInfo(services().defaults->filePath()).fileName());
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                    QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        const bool keep = std::any_of(lasting.cbegin(), lasting.cend(), [&](const QString &l) {
            return name == l || name.startsWith(l + u'-') || name.startsWith(l + u'.');
        });
        // Links are never followed: whatever they point at is not the app's to remove.
        if (keep || entry.isSymLink())
            continue;
        const QDateTime created = entry.birthTime();
        if (!created.isValid() || created >= threshold)
            continue;
        const bool removed = entry.isDir() ? QDir(entry.absoluteFilePath()).removeRecursively()
                                           : QFile::remove(entry.absoluteFilePath());
        if (!removed) {
            qCWarning(lcAppShell) << "Cannot cleanup the old files: " << "could not remove" << name;
            return;
        }
    }
}

void AppDelegate::refreshBadgeFromDeliveredNotifications()
{
    const auto pending = notificationCenter().pendingNotificationRequests();
    qCInfo(lcAppShell).noquote() << pending.size() << "requests -------";
    for (const auto &request : pending)
        qCInfo(lcAppShell).noquote() << request.identifier;
    QMetaObject::invokeMethod(this, [this] {
        if (platform::Application *app = platform::Application::instance())
            app->setIconBadgeNumber(notificationCenter().deliveredCount());
    }, Qt::QueuedConnection);
}

void AppDelegate::willTerminate(platform::Application &app)
{
    QPixmapCache::clear();
    CancelAllSessionTasks::run();
    // Before its first frame the app has changed nothing worth keeping, and a start that
    // ends there leaves the disk as it found it.
    if (app.hasShownFirstFrame())
        CoreDataStack().saveContext();
}

// ---- Links ----------------------------------------------------------------------------

bool AppDelegate::openUrl(platform::Application &app, const QUrl &url)
{
    Q_UNUSED(app)
    return handleOpenedLink(url);
}

QString AppDelegate::normalisedLinkSite(const QString &text) { return LoginFunctions::normalisedHTTPSURL(text); }

bool AppDelegate::sameSite(const QString &a, const QString &b)
{
    return SiteOrigin::sameSite(normalisedLinkSite(a), normalisedLinkSite(b));
}

bool AppDelegate::handleOpenedLink(const QUrl &url)
{
    QList<QPair<QString, QString>> items;
    if (url.isValid() && url.hasQuery())
        items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);

    std::optional<QString> linkSite;
    for (const auto &item : std::as_const(items))
        if (item.first == QStringLiteral("baseurl"))
            linkSite = item.second;
    const bool namesSite = linkSite && !linkSite->trimmed().isEmpty();

    // "https://desk.example.com@elsewhere" reads as the site and leads elsewhere: no honest
    // link is written so, and nothing of it is kept or checked.
    const platform::Origin linkOrigin(namesSite ? normalisedLinkSite(*linkSite) : QString());
    if (namesSite && linkOrigin.hasUserInfo()) {
        refuseLink(QStringLiteral("siteAddressDisguised"), linkOrigin.toString());
        return true;
    }

    // A link for another site must not act on the session of the signed-in one: it would
    // open that site's request keys against this site.
    CoreDataStack store;
    const std::shared_ptr<UserInfo> user = store.fetchOrCreate<UserInfo>();
    if (namesSite && user && user->isLoggedIn && !user->header && !sameSite(*linkSite, user->url.value_or(QString()))) {
        refuseLink(QStringLiteral("linkOtherSite"), linkOrigin.toString());
        return true;
    }

    bool namesRequest = false;
    for (const auto &[name, text] : std::as_const(items)) {
        if (name == QStringLiteral("baseurl"))
            baseURL = text.trimmed().isEmpty() ? QString() : normalisedLinkSite(text);
        else if (name == QStringLiteral("username"))
            userEmail = text;
        else if (name == QStringLiteral("portalid"))
            portalId = text;
        else if (name == QStringLiteral("issueKey"))
            issueKey = text;
        else if (name == QStringLiteral("issueId"))
            issueId = text;
        else if (name == QStringLiteral("requestType"))
            requestTypeId = text;
        namesRequest = namesRequest || name == QStringLiteral("issueKey") || name == QStringLiteral("issueId");
    }
    // The request is of the link's site: the site screen takes the site part before any
    // sign-in, so the request keeps its own note of where it may open.
    if (namesRequest)
        requestSite = namesSite ? normalisedLinkSite(*linkSite) : QString();
    if (url.scheme() == QStringLiteral("kelvaron"))
        SwitchScreen::switchRootViewController(url);
    return true;
}

void AppDelegate::forgetLink(ShellRoutes::LinkPart part)
{
    using Part = ShellRoutes::LinkPart;
    if (part == Part::Site || part == Part::All)
        baseURL.clear();
    if (part == Part::Request || part == Part::All) {
        requestSite.clear();
        issueKey.clear();
        issueId.clear();
        portalId.clear();
    }
    if (part == Part::All) {
        userEmail.clear();
        requestTypeId.clear();
    }
}

void AppDelegate::refuseLink(const QString &messageKey, const QString &linkOrigin)
{
    const QString message = Bundle::localizedString(messageKey);
    qCInfo(lcAppShell) << "a link was not opened:" << messageKey << linkOrigin;
    if (window_ && window_->rootViewController()) {
        auto *alert = new platform::AlertController(Bundle::localizedString(QStringLiteral("linkOtherSiteTitle")),
                                                    message + u'\n' + linkOrigin);
        alert->addAction(Bundle::localizedString(QStringLiteral("ok")), platform::AlertAction::Style::Cancel);
        // Over whatever is on show (a request the last link opened, say): a screen that is
        // presenting already would refuse it, and the link would fail without a word.
        platform::ViewController *top = window_->rootViewController();
        while (top->presentedViewController())
            top = top->presentedViewController();
        top->present(alert, true);
    }
    emit linkRefused(message);
}

// ---- Push messages --------------------------------------------------------------------

void AppDelegate::didReceiveRemoteNotification(platform::Application &app, const platform::Json &payload)
{
    if (!payload.isObject())
        return;
    if (app.isActive()) {
        willPresentNotification(payload);
        return;
    }
    // In the background the desktop shows the message itself, as a phone's system would.
    messaging().appDidReceiveMessage(payload);
    showNotification(payload, [this] { refreshBadgeFromDeliveredNotifications(); });
}

void AppDelegate::willPresentNotification(const platform::Json &payload)
{
    messaging().appDidReceiveMessage(payload);
    if (platform::Application *app = platform::Application::instance())
        app->setIconBadgeNumber(app->iconBadgeNumber() + 1);
    platform::NotificationCenter::defaultCenter().post(kAppDelegateReceiveData);
    // Shown with sound even in the foreground.
    showNotification(payload, {});
}

void AppDelegate::showNotification(const platform::Json &payload, std::function<void()> done)
{
    platform::UserNotificationCenter::Request request;
    const std::optional<QString> messageId = appDelegateTextOf(payload, "gcm.message_id");
    request.identifier = messageId && !messageId->isEmpty() ? *messageId : QUuid::createUuid().toString(QUuid::WithoutBraces);
    const platform::Json alert = payload["aps"]["alert"];
    request.title = alert.isObject() ? alert["title"].stringValue() : appDelegateTextOf(payload, "title").value_or(QString());
    request.body = alert.isObject() ? alert["body"].stringValue()
                   : alert.isString() ? alert.stringValue()
                                      : appDelegateTextOf(payload, "body").value_or(QString());
    request.userInfo = payload;
    request.sound = true;
    if (done) {
        auto once = std::make_shared<QMetaObject::Connection>();
        auto failed = std::make_shared<QMetaObject::Connection>();
        const QString id = request.identifier;
        auto finish = [once, failed, done] {
            QObject::disconnect(*once);
            QObject::disconnect(*failed);
            done();
        };
        *once = connect(&notificationCenter(), &platform::UserNotificationCenter::deliveredCountChanged, this,
                        [finish](int) { finish(); });
        *failed = connect(&notificationCenter(), &platform::UserNotificationCenter::addFailed, this,
                          [finish, id](const QString &failedId) {
                              if (failedId == id)
                                  finish();
                          });
    }
    notificationCenter().add(request);
}

void AppDelegate::didOpenNotification(platform::Application &app, const platform::Json &payload)
{
    Q_UNUSED(app)
    didReceiveNotificationResponse(payload);
}

void AppDelegate::didReceiveNotificationResponse(const platform::Json &payload)
{
    if (payload.contains(gcmMessageIDKey))
        qCInfo(lcAppShell).noquote() << QStringLiteral("Message ID: ") + payload[gcmMessageIDKey].asText();
    openPushedRequest(payload.isObject() ? std::optional<platform::Json>(payload) : std::nullopt);
}

void AppDelegate::openPushedRequest(const std::optional<platform::Json> &userInfo)
{
    if (!userInfo)
        return;
    platform::Application *app = platform::Application::instance();
    if (!app)
        return;
    auto *navigation = app->screens().instantiateAs<DetailsNavigationController>(QStringLiteral("detailsNavigationController"));
    if (!navigation)
        return;
    auto *screen = qobject_cast<Details *>(navigation->topViewController());
    if (!screen) {
        delete navigation;
        return;
    }
    // Kept by the delegate until the delay is over; presenting hands it to the window.
    navigation->setParent(this);
    QPointer<DetailsNavigationController> held(navigation);
    QPointer<Details> heldScreen(screen);
    const platform::Json payload = *userInfo;
    appClock().singleShot(pushOpenDelayMs, this, [this, held, heldScreen, payload] {
        if (held && heldScreen)
            presentPushedRequest(held, heldScreen, payload);
    });
}

void AppDelegate::presentPushedRequest(DetailsNavigationController *navigationController, Details *screen,
                                       const platform::Json &userInfo)
{
    navigationController->setModalPresentationStyle(platform::ViewController::ModalPresentationStyle::SlideIn);
    animator = navigationController;
    screen->issueKey = appDelegateTextOf(userInfo, "id").value_or(appDelegateTextOf(userInfo, "issueKey").value_or(QString()));
    screen->portalId = appDelegateTextOf(userInfo, "portalId").value_or(QString());
    screen->navigationItem()->setTitle(appDelegateTextOf(userInfo, "title").value_or(QString()));
    platform::ViewController *root = window_ ? window_->rootViewController() : nullptr;
    if (!root) {
        navigationController->deleteLater();
        return;
    }
    navigationController->setParent(nullptr);
    // A refused presentation has freed the navigation controller already.
    if (!root->present(navigationController, true))
        return;
    emit pushedRequestPresented(navigationController);
}

void AppDelegate::didReceivePushToken(platform::Application &app, const QString &token)
{
    Q_UNUSED(app)
    storePushToken(token.isEmpty() ? std::nullopt : std::optional<QString>(token));
}

void AppDelegate::storePushToken(const std::optional<QString> &token)
{
    platform::UserDefaults *defaults = services().defaults;
    if (!token || token->isEmpty()) {
        if (defaults)
            defaults->remove(kToken);
        return;
    }
    if (defaults)
        defaults->setString(kToken, *token);
    platform::NotificationCenter::defaultCenter().post(kFcmToken, {{kToken, *token}});
}

// ---- Daily check ----------------------------------------------------------------------

void AppDelegate::didBecomeActive(platform::Application &app)
{
    // The check writes the day's date and may go to the network: not before the first frame.
    if (!app.hasShownFirstFrame()) {
        if (!std::exchange(dailyCheckWaits_, true))
            app.afterFirstFrame(this, [this] {
                dailyCheckWaits_ = false;
                dailyAccessCheck();
            });
        return;
    }
    dailyAccessCheck();
}

void AppDelegate::dailyAccessCheck()
{
    // Observed once: a second observation would run the handler twice per post.
    auto &center = platform::NotificationCenter::defaultCenter();
    if (!center.isObserving(this, kAppDidInstall))
        center.addObserver(kAppDidInstall, this, [this](const QVariantMap &) { appDidInstall(); });
    if (!center.isObserving(this, kAppVersionDidChange))
        center.addObserver(kAppVersionDidChange, this, [this](const QVariantMap &) { appVersionDidChange(); });

    value = optionallyStoreTheFirstLaunchFlag;
    platform::UserDefaults *defaults = services().defaults;
    if (defaults) {
        if (const std::optional<QDateTime> last = LastAccessDate::get(*defaults); last && !LastAccessDate::isToday(*last, appClock())) {
            qCInfo(lcAppShell) << "remove Persistent Domain";
            defaults->remove(LastAccessDate::key());
        } else if (!last && defaults->contains(LastAccessDate::key())) {
            defaults->remove(LastAccessDate::key());   // a value of another kind counts as none
        }
        if (!LastAccessDate::get(*defaults)) {
            defaults->setDate(LastAccessDate::key(), appClock().now());
            updateChecker().checkForUpdates(this, [this](const platform::UpdateChecker::Result &result) {
                showUpdateAlert(result);
            });
        }
    }
    optionallyStoreTheFirstLaunchFlag = false;
}

void AppDelegate::showUpdateAlert(const platform::UpdateChecker::Result &result)
{
    if (!result.updateAvailable)
        return;
    const std::optional<QString> product = updateChecker().productName();
    const QString available = Bundle::localizedString(QStringLiteral("available"));
    const QString title = product ? *product + QStringLiteral(" v") + result.version + u' ' + available
                                  : Bundle::localizedString(QStringLiteral("version")) + u' ' + result.version + u' '
                                        + available;
    auto *alert = new platform::AlertController(title, result.releaseNotes.value_or(QString()));
    QPointer<platform::AlertController> guard(alert);
    alert->addAction(Bundle::localizedString(QStringLiteral("update")), platform::AlertAction::Style::Default,
                     [this, guard](platform::AlertAction *) { openStoreProductPage(guard); });
    alert->addAction(Bundle::localizedString(QStringLiteral("cancel")), platform::AlertAction::Style::Cancel,
                     [this](platform::AlertAction *) { finishUpdatePrompt(); });
    platform::ViewController *root = window_ ? window_->rootViewController() : nullptr;
    if (!root) {
        delete alert;
        return;
    }
    root->present(alert, true);
}

void AppDelegate::openStoreProductPage(platform::AlertController *alert)
{
    // The alert has already gone when its action runs; dismissing is for other callers.
    if (alert && alert->presentingViewController())
        alert->dismiss(true);
    const QUrl page = updateChecker().storePageURL();
    if (!page.isValid() || page.isEmpty())
        return;
    const bool opened = platform::DesktopHandoff::openOnDesktop(page);
    if (!opened)
        qCWarning(lcAppShell) << "the download page could not be opened";
    // The page opens outside the app: the prompt is over.
    finishUpdatePrompt();
}

void AppDelegate::finishUpdatePrompt()
{
    if (platform::UserDefaults *defaults = services().defaults)
        LastAccessDate::set(*defaults, appClock(), appClock().now());
    if (value)
        DailyCheckCompletion::call(true);
}

void AppDelegate::appDidInstall() { qCInfo(lcAppShell) << "App installed."; }

void AppDelegate::appVersionDidChange() { qCInfo(lcAppShell) << "App version changed."; }
