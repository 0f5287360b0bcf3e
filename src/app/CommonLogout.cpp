// Common's sign-out: everything the session left on this device goes, but the interface
// language and the site address for the next sign-in.
#include "app/Common.h"
#include "app/CoreDataStack.h"
#include "app/UserDetails.h"
#include "app/UserInfo.h"
#include "platform/core/CookieJar.h"
#include "platform/core/HttpClient.h"
#include "platform/core/Services.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Window.h"
#include "session/cookieStore.h"
#include "session/reloginCredentials.h"
#include "session/ssoLoginFunction.h"

void Common::logout(const QString &siteAddress)
{
    const platform::Services &services = platform::Services::current();
    if (platform::UserDefaults *defaults = services.defaults) {
        defaults->remove(cookieStore::storageKey());
        const std::optional<QString> language = defaults->string(QStringLiteral("currentLanguage"));
        defaults->clear();
        defaults->sync();
        if (language)
            defaults->setString(QStringLiteral("currentLanguage"), *language);
        // Without an address there is nothing to offer at the next sign-in.
        if (!siteAddress.isEmpty())
            defaults->setString(QStringLiteral("DefaultURL"), siteAddress);
        defaults->sync();
    }
    // No stored credential survives the sign-out; the keyring answers in its own time.
    reloginCredentials::forget();

    platform::Application *app = platform::Application::instance();
    if (app)
        app->setIconBadgeNumber(0);

    CoreDataStack store;
    store.deleteAll(UserDetails::entity());
    store.deleteAll(UserInfo::entity());
    store.saveContext();

    if (services.http && services.http->cookieJar())
        services.http->cookieJar()->clear();
    // A sign-on page keeps its own cookies; they must not sign the next user in.
    ssoLoginFunction::clearWebData();

    if (!app)
        return;
    platform::Window *window = app->window();
    if (!window)
        return;
    if (platform::ViewController *start = app->screens().instantiate(QStringLiteral("Main")))
        window->setRootViewController(start);
}
