#include "app/MainStoryboard.h"

#include "app/AppDelegate.h"
#include "app/Bundle.h"
#include "app/PlaceholderScreen.h"
#include "app/mainViewController.h"
#include "app/switcherScreen.h"
#include "details/detailsNavigationController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBarItem.h"
#include "session/ssoLoginNavigation.h"

namespace {
platform::ViewController *tabScreen(const QString &titleKey)
{
    const QString title = Bundle::localizedString(titleKey);
    auto *navigation = new platform::NavigationController(new PlaceholderScreen(title));
    navigation->tabBarItem()->setTitle(title);
    return navigation;
}
} // namespace

void MainStoryboard::registerScreens(platform::ScreenRegistry &registry)
{
    registry.registerScreen(QStringLiteral("Main"), [] { return new switcherScreen; });
    registry.setInitialIdentifier(QStringLiteral("Main"));
    registry.registerScreen(QStringLiteral("mainViewController"), [] { return mainViewController::fromRegistry(); });
    registry.registerScreen(QStringLiteral("detailsNavigationController"), [] { return new detailsNavigationController; });

    // The site screen reads the site of the last link when it loads.
    registry.registerScreen(QStringLiteral("loginScreen"), [] {
        return new PlaceholderScreen(Bundle::localizedString(QStringLiteral("enterJiraURL")), [] {
            AppDelegate *delegate = AppDelegate::shared();
            return delegate ? delegate->baseURL : QString();
        });
    });
    registry.registerScreen(QStringLiteral("ssoLogin"), [] { return new ssoLoginNavigation; });
    registry.registerScreen(QStringLiteral("homeTab"), [] { return tabScreen(QStringLiteral("home")); });
    registry.registerScreen(QStringLiteral("requestsTab"), [] { return tabScreen(QStringLiteral("requests")); });
    registry.registerScreen(QStringLiteral("notificationsTab"), [] { return tabScreen(QStringLiteral("notification")); });
    registry.registerScreen(QStringLiteral("profileTab"), [] { return tabScreen(QStringLiteral("profile")); });
}
