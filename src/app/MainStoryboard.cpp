#include "app/MainStoryboard.h"

#include "app/AppDelegate.h"
#include "app/DailyCheckCompletion.h"
#include "site/Bundle.h"
#include "app/MainViewController.h"
#include "platform/core/PushMessaging.h"
#include "app/SwitchScreen.h"
#include "app/SwitcherScreen.h"
#include "site/ShellRoutes.h"
#include "details/Comment.h"
#include "details/Details.h"
#include "details/DetailsNavigationController.h"
#include "form/screen/CreateFields.h"
#include "platform/ui/Images.h"
#include "profile/LanguagesSuggestionViewController.h"
#include "profile/Profile.h"
#include "notifications/NotificationStoryboard.h"
#include "platform/ui/UserNotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "portals/CategoryPortalsView.h"
#include "portals/PortalsNavigationController.h"
#include "portals/PushRegistrationSync.h"
#include "portals/QrScanner.h"
#include "portals/AnnouncementViewController.h"
#include "notifications/NotificationSettings.h"
#include <QCoreApplication>
#include "portals/PortalSearchResults.h"
#include "portals/RequestList.h"
#include "portals/RequestTypesNavigationController.h"
#include "requests/RequestsStoryboard.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBarItem.h"
#include "session/LoginViewController.h"
#include "session/ResetPassword.h"
#include "session/SignUpLoginView.h"
#include "session/SignUpViewController.h"
#include "session/SsoLoginNavigation.h"
#include "session/UrlValidationScreen.h"

void MainStoryboard::registerScreens(platform::ScreenRegistry &registry)
{
    // The home tab's re-sync is the notifications subsystem's registration.
    PushRegistrationSync::setHandler([](bool) {
        NotificationSettings::forSignIn()->syncPushRegistration(
            QCoreApplication::instance(), [](const auto &...) {});
    });
    // The screens below the shell reach it only through these routes.
    ShellRoutes::install([](const std::optional<QUrl> &url) { SwitchScreen::switchRootViewController(url); },
                         [] {
                             ShellRoutes::LinkValues values;
                             if (const AppDelegate *delegate = AppDelegate::shared()) {
                                 values.baseURL = delegate->baseURL;
                                 values.userEmail = delegate->userEmail;
                                 values.portalId = delegate->portalId;
                                 values.issueKey = delegate->issueKey;
                                 values.issueId = delegate->issueId;
                                 values.requestTypeId = delegate->requestTypeId;
                                 values.requestSite = delegate->requestSite;
                             }
                             return values;
                         },
                         []() -> std::optional<QString> {
                             if (AppDelegate *delegate = AppDelegate::shared())
                                 return delegate->messaging().fcmToken();
                             return std::nullopt;
                         });
    ShellRoutes::installLinkForget([](ShellRoutes::LinkPart part) {
        if (AppDelegate *delegate = AppDelegate::shared())
            delegate->forgetLink(part);
    });
    ShellRoutes::installDailyCheckSlot([](QObject *context, std::function<void(bool)> callback) {
        DailyCheckCompletion::install(context, std::move(callback));
    });
    ShellRoutes::installDetailsBuilder([](const QString &issueKey, const QString &issueId,
                                          const QString &portalId) -> platform::ViewController * {
        auto *navigation = new DetailsNavigationController;
        if (auto *screen = qobject_cast<Details *>(navigation->topViewController())) {
            screen->issueKey = issueKey;
            screen->issueId = issueId;
            screen->portalId = portalId;
            screen->isComment = false;
        }
        return navigation;
    });
    ShellRoutes::installDetailsOpener([](const ShellRoutes::DetailsOpening &opening) -> platform::ViewController * {
        auto *navigation = new DetailsNavigationController;
        if (auto *screen = qobject_cast<Details *>(navigation->topViewController())) {
            screen->issueKey = opening.issueKey;
            screen->issueId = opening.issueId;
            screen->portalId = opening.portalId;
            screen->isComment = opening.isComment;
            screen->callback = opening.callback;
        }
        return navigation;
    });
    registry.registerScreen(QStringLiteral("Main"), [] { return new SwitcherScreen; });
    registry.setInitialIdentifier(QStringLiteral("Main"));
    registry.registerScreen(QStringLiteral("mainViewController"), [] { return MainViewController::fromRegistry(); });
    registry.registerScreen(QStringLiteral("detailsNavigationController"), [] { return new DetailsNavigationController; });

    // The site screen reads the site of the last link when it loads.
    registry.registerScreen(QStringLiteral("loginScreen"), [] { return new UrlValidationScreen; });
    registry.registerScreen(QStringLiteral("signUpLoginView"), [] { return new SignUpLoginView; });
    registry.registerScreen(QStringLiteral("loginViewController"), [] { return new LoginViewController; });
    registry.registerScreen(QStringLiteral("ssoLogin"), [] { return new SsoLoginNavigation; });
    registry.registerScreen(QStringLiteral("resetPassword"), [] { return new ResetPassword; });
    registry.registerScreen(QStringLiteral("signUpController"), [] { return new SignUpViewController; });
    registry.registerScreen(QStringLiteral("homeTab"), [] {
        auto *navigation = new PortalsNavigationController;
        navigation->tabBarItem()->setIcon(platform::Images::find(QStringLiteral("tabHome")));
        return navigation;
    });
    registry.registerScreen(QStringLiteral("requestList"), [] { return new RequestList; });
    registry.registerScreen(QStringLiteral("requestTypesNavigationController"),
                            [] { return new RequestTypesNavigationController; });
    registry.registerScreen(QStringLiteral("qrScanner"), [] { return new QrScanner; });
    registry.registerScreen(QStringLiteral("categoryPortalsView"), [] { return new CategoryPortalsView; });
    registry.registerScreen(QStringLiteral("announcementViewController"), [] { return new AnnouncementViewController; });
    registry.registerScreen(QStringLiteral("createFields"), [] { return new CreateFields; });
    registry.registerScreen(QStringLiteral("comment"), [] { return new Comment; });
    registry.registerScreen(QStringLiteral("portalSearchResults"), [] { return new PortalSearchResults; });
    RequestsStoryboard::registerScreens(registry);
    NotificationStoryboard::registerScreens(registry, [] {
        if (AppDelegate *delegate = AppDelegate::shared())
            delegate->notificationCenter().removeAllDeliveredNotifications();
    });
    registry.registerScreen(QStringLiteral("profileTab"), [] {
        auto *navigation = new platform::NavigationController(new Profile);
        navigation->tabBarItem()->setTitle(Bundle::localizedString(QStringLiteral("profile")));
        navigation->tabBarItem()->setIcon(platform::Images::find(QStringLiteral("tabProfile")));
        return navigation;
    });
    registry.registerScreen(QStringLiteral("languages"), [] { return new LanguagesSuggestionViewController; });
}
