#include "app/switchScreen.h"

#include "app/Common.h"
#include "app/CoreDataStack.h"
#include "app/UserDetails.h"
#include "app/UserInfo.h"
#include "notifications/notificationSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Window.h"

void switchScreen::switchRootViewController(const std::optional<QUrl> &url)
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

void switchScreen::signOutOldLogin()
{
    CoreDataStack store;
    const std::shared_ptr<UserInfo> user = store.fetchOrCreate<UserInfo>();
    const QString site = user && user->url ? *user->url : QString();
    {
        notificationSettings settings;
        auto [promise, resolver] = platform::Promise<platform::Json, HttpErrorHandler>::pending();
        Q_UNUSED(promise)   // the outcome changes nothing here
        settings.unregisterPushToken(store.fetchOrCreate<UserDetails>(), resolver);
    }
    Common::logout(site);
}
