// The sign-out: everything the session left on this device goes, but the interface
// language and the site address for the next sign-in.
#include "session/CommonLogout.h"
#include "site/AppLog.h"
#include "site/CommonFiles.h"
#include "site/CoreDataStack.h"
#include "site/UserDetails.h"
#include "site/UserInfo.h"
#include "platform/core/CookieJar.h"
#include "platform/core/HttpClient.h"
#include "platform/core/Services.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Window.h"
#include "site/CookieStore.h"
#include "site/SavedSession.h"
#include "site/ShellRoutes.h"
#include "session/ReloginCredentials.h"
#include "session/RequestWrites.h"
#include "session/SsoLoginFunction.h"

bool CommonLogout::logout(const QString &siteAddress)
{
    const platform::Services &services = platform::Services::current();
    // First: the calls and sign-ins still waiting (for the keyring, for an answer) must see
    // the sign-out before anything releases them.
    CookieStore::noteSignOut();
    SavedSession::removeSaved();
    // No stored credential survives the sign-out; the keyring answers in its own time. Its
    // item is named by the site and user, so this goes before either is cleared.
    ReloginCredentials::forget();
    if (platform::UserDefaults *defaults = services.defaults) {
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
    // A link opened for this session is not the next user's.
    ShellRoutes::forgetLink(ShellRoutes::LinkPart::All);
    // What the session still had on its way, or kept for a request's next screen, ends with it.
    RequestWrites::endSession();
    platform::Application *app = platform::Application::instance();
    if (app)
        app->setIconBadgeNumber(0);

    // A signed-in record left on disk would sign the user in again at the next start: a
    // save that fails is tried once more, then the store itself goes.
    bool stored = false;
    for (int attempt = 0; attempt < 2 && !stored; ++attempt) {
        CoreDataStack store;
        store.deleteAll(UserDetails::entity());
        store.deleteAll(UserInfo::entity());
        stored = store.saveContext();
    }
    if (!stored) {
        qCWarning(lcAppStore) << "The signed-out state could not be saved; removing the store";
        stored = CoreDataStack().removeStore();
    }

    if (services.http && services.http->cookieJar())
        services.http->cookieJar()->clear();
    // Downloaded attachments are the user's: the next user of the device must not find them.
    if (!CommonFiles::clearDownloads())
        qCWarning(lcAppFiles) << "Some downloaded attachments could not be removed";
    // A sign-on page keeps its own cookies; they must not sign the next user in.
    SsoLoginFunction::clearWebData();

    platform::Window *window = app ? app->window() : nullptr;
    if (window) {
        if (platform::ViewController *start = app->screens().instantiate(QStringLiteral("Main")))
            window->setRootViewController(start);
    }
    return stored;
}
