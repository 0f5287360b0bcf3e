#include "session/CommonLogout.h"
#include "app/SwitchScreen.h"

#include "site/Common.h"
#include "site/CoreDataStack.h"
#include "site/UserInfo.h"
#include "notifications/NotificationSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Window.h"

void SwitchScreen::switchRootViewController(const std::optional<QUrl> &url)
{
    Q_UNUSED(url)
    platform::Application *app = platform::Application::instance();
    if (!app)
        return;
    CoreDataStack store;
    const std::shared_ptr<UserInfo> user = store.fetchOrCreate<UserInfo>();
    if (user && user->isLoggedIn && user->header) {
        signOutOldLogin();
        return;
    }
    const QString identifier = user && user->isLoggedIn ? QStringLiteral("mainViewController") : QStringLiteral("loginScreen");
    platform::ViewController *root = app->screens().instantiate(identifier);
    if (!root)
        return;
    if (platform::Window *window = app->window())
        window->setRootViewController(root);
    else
        delete root;
}

platform::ViewController *SwitchScreen::firstRootViewController()
{
    platform::Application *app = platform::Application::instance();
    if (!app)
        return nullptr;
    CoreDataStack store;
    const std::shared_ptr<UserInfo> user = store.fetchOrCreate<UserInfo>();
    if (user && user->isLoggedIn && user->header)
        return app->screens().instantiate(QStringLiteral("Main"));
    return app->screens().instantiate(user && user->isLoggedIn ? QStringLiteral("mainViewController")
                                                                : QStringLiteral("loginScreen"));
}

void SwitchScreen::signOutOldLogin()
{
    CoreDataStack store;
    const std::shared_ptr<UserInfo> user = store.fetchOrCreate<UserInfo>();
    const QString site = user && user->url ? *user->url : QString();
    // The withdrawal leaves before the sign-out clears the session; its outcome changes
    // nothing here.
    NotificationSettings::forSignIn()->unregisterPushToken();
    CommonLogout::logout(site);
}
