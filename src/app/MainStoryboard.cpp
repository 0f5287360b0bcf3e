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
#include "session/loginViewController.h"
#include "session/resetPassword.h"
#include "session/signUpLoginView.h"
#include "session/signUpViewController.h"
#include "session/ssoLoginNavigation.h"
#include "session/urlValidationScreen.h"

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
    registry.registerScreen(QStringLiteral("loginScreen"), [] { return new urlValidationScreen; });
    registry.registerScreen(QStringLiteral("signUpLoginView"), [] { return new signUpLoginView; });
    registry.registerScreen(QStringLiteral("loginViewController"), [] { return new loginViewController; });
    registry.registerScreen(QStringLiteral("ssoLogin"), [] { return new ssoLoginNavigation; });
    registry.registerScreen(QStringLiteral("resetPassword"), [] { return new resetPassword; });
    registry.registerScreen(QStringLiteral("signUpController"), [] { return new signUpViewController; });
    // Stand-ins until the sign-up and password-reset screens replace them.
    if (!registry.containsScreen(QStringLiteral("signUpController")))
        registry.registerScreen(QStringLiteral("signUpController"),
                                [] { return new PlaceholderScreen(Bundle::localizedString(QStringLiteral("signUp"))); });
    if (!registry.containsScreen(QStringLiteral("resetPassword")))
        registry.registerScreen(QStringLiteral("resetPassword"),
                                [] { return new PlaceholderScreen(Bundle::localizedString(QStringLiteral("resetPassword"))); });
    registry.registerScreen(QStringLiteral("homeTab"), [] { return tabScreen(QStringLiteral("home")); });
    registry.registerScreen(QStringLiteral("requestsTab"), [] { return tabScreen(QStringLiteral("requests")); });
    registry.registerScreen(QStringLiteral("notificationsTab"), [] { return tabScreen(QStringLiteral("notification")); });
    registry.registerScreen(QStringLiteral("profileTab"), [] { return tabScreen(QStringLiteral("profile")); });
}
