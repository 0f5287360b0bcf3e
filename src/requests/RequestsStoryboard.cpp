/*
 * Registers a factory for each screen of the requests tab, nested from the tab through the split
 * and navigation controllers to the list. Each outer factory asks for the next inner screen by
 * identifier and builds one directly if it gets null.
 */
#include "requests/RequestsStoryboard.h"

#include "platform/ui/Application.h"
#include "platform/ui/Images.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBarItem.h"
#include "requests/RequestListNavigationViewController.h"
#include "requests/RequestListSplitViewController.h"
#include "requests/Requests.h"
#include "site/Bundle.h"

namespace {
// Looks in the running application's registry, not in the one passed to registerScreens(), and
// gives null when there is no application.
platform::ViewController *requestsStoryboardFromRegistry(const QString &identifier)
{
    platform::Application *app = platform::Application::instance();
    return app ? app->screens().instantiate(identifier) : nullptr;
}
} // namespace

void RequestsStoryboard::registerScreens(platform::ScreenRegistry &registry)
{
    registry.registerScreen(QStringLiteral("requests"), [] { return new Requests; });
    registry.registerScreen(QStringLiteral("requestListNavigationViewController"), [] {
        platform::ViewController *list = requestsStoryboardFromRegistry(QStringLiteral("requests"));
        return new RequestListNavigationViewController(list ? list : new Requests);
    });
    registry.registerScreen(QStringLiteral("requestListSplitViewController"), [] {
        auto *split = new RequestListSplitViewController;
        platform::ViewController *navigation = requestsStoryboardFromRegistry(QStringLiteral("requestListNavigationViewController"));
        // The fallback builds the navigation controller and its list together, so the split
        // controller is not handed a null.
        split->setViewControllers({navigation ? navigation : new RequestListNavigationViewController(new Requests)});
        return split;
    });
    registry.registerScreen(QStringLiteral("requestsTab"), [] {
        platform::ViewController *tab = requestsStoryboardFromRegistry(QStringLiteral("requestListSplitViewController"));
        if (!tab)
            tab = new RequestListSplitViewController;
        // Set on whichever controller was obtained, so title and icon do not depend on the path
        // taken.
        tab->tabBarItem()->setTitle(Bundle::localizedString(QStringLiteral("requests")));
        tab->tabBarItem()->setIcon(platform::Images::find(QStringLiteral("tabRequests")));
        return tab;
    });
}
