/*
 * Registers factories that build the notifications tab from the outside in: each outer screen asks
 * the registry for the next inner one by its identifier. If the registry gives none, the factory
 * constructs the inner screen itself, so a container always has its root. The removeDelivered
 * callback is copied into the factory of the list alone; a list made as a fallback has none.
 */
#include "notifications/NotificationStoryboard.h"

#include "notifications/NotificationNavigationController.h"
#include "notifications/NotificationSplitViewController.h"
#include "notifications/Notifications.h"
#include "platform/ui/Application.h"
#include "platform/ui/Images.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBarItem.h"
#include "site/Bundle.h"

namespace {
// Null without an application as well as for an identifier that yields no screen, so each caller
// brings its own fallback.
platform::ViewController *notificationStoryboardFromRegistry(const QString &identifier)
{
    platform::Application *app = platform::Application::instance();
    return app ? app->screens().instantiate(identifier) : nullptr;
}
} // namespace

void NotificationStoryboard::registerScreens(platform::ScreenRegistry &registry, std::function<void()> removeDelivered)
{
    registry.registerScreen(QStringLiteral("notifications"), [removeDelivered] {
        auto *screen = new Notifications;
        screen->removeDeliveredNotifications = removeDelivered;
        return screen;
    });
    registry.registerScreen(QStringLiteral("notificationNavigationController"), [] {
        platform::ViewController *list = notificationStoryboardFromRegistry(QStringLiteral("notifications"));
        return new NotificationNavigationController(list ? list : new Notifications);
    });
    registry.registerScreen(QStringLiteral("notificationSplitViewController"), [] {
        auto *split = new NotificationSplitViewController;
        platform::ViewController *navigation = notificationStoryboardFromRegistry(QStringLiteral("notificationNavigationController"));
        split->setViewControllers({navigation ? navigation : new NotificationNavigationController(new Notifications)});
        return split;
    });
    registry.registerScreen(QStringLiteral("notificationsTab"), [] {
        platform::ViewController *tab = notificationStoryboardFromRegistry(QStringLiteral("notificationSplitViewController"));
        if (!tab)
            tab = new NotificationSplitViewController;
        // Title and icon belong to this outermost controller, the same one on which the list later
        // clears the badge.
        tab->tabBarItem()->setTitle(Bundle::localizedString(QStringLiteral("notification")));
        tab->tabBarItem()->setIcon(platform::Images::find(QStringLiteral("tabNotifications")));
        return tab;
    });
}
