#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

#include "site/Common.h"
#include "site/ShellRoutes.h"
#include "platform/core/Json.h"
#include "platform/core/UpdateChecker.h"
#include "platform/ui/ApplicationDelegate.h"

class Details;
class DetailsNavigationController;

namespace platform {
class AlertController;
class PushMessaging;
class UserNotificationCenter;
class ViewController;
class Window;
}

// The one object the application calls at launch, on activation, at the end, for links,
// push messages and the push token. It keeps the window and the values of the last link
// that opened the app, which the site, sign-in, portals and details screens read.
//
// Its services come from platform::Services; the desktop notification centre and the
// browser can be replaced before the launch (tests use a private bus and no browser).
class AppDelegate : public QObject, public platform::ApplicationDelegate {
    Q_OBJECT
public:
    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    // The delegate of the running application, if it is one of these.
    static AppDelegate *shared();

    const QString gcmMessageIDKey = QStringLiteral("gcm.message_id");
    Common common;
    bool optionallyStoreTheFirstLaunchFlag = false;
    bool value = false;
    // The last link's query items.
    QString baseURL;
    QString userEmail;
    QString portalId;
    QString issueKey;
    QString issueId;
    QString requestTypeId;
    // The site the link's request (issueKey, issueId) belongs to; empty when it named none.
    QString requestSite;

    platform::Window *window() const override;

    // Moments of the application.
    bool didFinishLaunching(platform::Application &app) override;
    void didBecomeActive(platform::Application &app) override;
    void willTerminate(platform::Application &app) override;
    bool openUrl(platform::Application &app, const QUrl &url) override;
    void didReceiveRemoteNotification(platform::Application &app, const platform::Json &payload) override;
    void didOpenNotification(platform::Application &app, const platform::Json &payload) override;
    void didReceivePushToken(platform::Application &app, const QString &token) override;

    // Launch.
    void migrateLegacyDefaults();
    // What the launch does once the first frame is on screen: the push registration, old
    // files, the log's first line, notifications, pending withdrawals.
    void finishLaunchingAfterFirstFrame();
    // Removes the disposable entries of the private data folder made more than five days
    // ago; what the app keeps for good (lastingEntryNames) stays whatever its age.
    void removeOldFiles();
    static QStringList lastingEntryNames();
    static constexpr qint64 oldFileAgeSeconds = 432000;
    void refreshBadgeFromDeliveredNotifications();

    // Links.
    bool handleOpenedLink(const QUrl &url);
    // Clears the link fields a screen has acted on (all of them at sign-out).
    void forgetLink(ShellRoutes::LinkPart part);
    // The site address of a link in the form the app stores sites in.
    static QString normalisedLinkSite(const QString &text);
    // Whether two site addresses, as typed or stored, name the same site.
    static bool sameSite(const QString &a, const QString &b);

    // Push messages.
    void willPresentNotification(const platform::Json &payload);
    void didReceiveNotificationResponse(const platform::Json &payload);
    void openPushedRequest(const std::optional<platform::Json> &userInfo);
    void presentPushedRequest(DetailsNavigationController *navigationController, Details *screen,
                              const platform::Json &userInfo);
    static constexpr qint64 pushOpenDelayMs = 300;
    void storePushToken(const std::optional<QString> &token);

    // Daily check.
    void dailyAccessCheck();
    void showUpdateAlert(const platform::UpdateChecker::Result &result);
    void openStoreProductPage(platform::AlertController *alert);
    void finishUpdatePrompt();
    void appDidInstall();
    void appVersionDidChange();

    platform::PushMessaging &messaging();
    platform::UserNotificationCenter &notificationCenter();
    void setNotificationCenter(std::unique_ptr<platform::UserNotificationCenter> center);
    platform::UpdateChecker &updateChecker();
    // Replaces the desktop behind its one door (platform::DesktopHandoff) while this
    // delegate lives, so tests can record what it was handed.
    void setBrowser(std::function<bool(const QUrl &)> open);

signals:
    // A link was not acted on; message is what the user was told.
    void linkRefused(const QString &message);
    // A push-opened request was presented.
    void pushedRequestPresented(platform::ViewController *navigationController);

private:
    void showNotification(const platform::Json &payload, std::function<void()> done);
    // Tells the user (the text of messageKey, then the link's origin) a link was not acted on.
    void refuseLink(const QString &messageKey, const QString &linkOrigin);

    std::unique_ptr<platform::Window> window_;
    std::unique_ptr<platform::PushMessaging> messaging_;
    std::unique_ptr<platform::UserNotificationCenter> notifications_;
    std::unique_ptr<platform::UpdateChecker> updates_;
    bool replacedDesktop_ = false;
    QPointer<platform::ViewController> animator;
    bool dailyCheckWaits_ = false;
};
