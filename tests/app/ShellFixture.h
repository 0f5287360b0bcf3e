#pragma once

#include "app/AppDelegate.h"
#include "site/Bundle.h"
#include "site/CoreDataStack.h"
#include "app/FLApplication.h"
#include "site/UserInfo.h"
#include "site/UserDetails.h"
#include "site/CookieStore.h"
#include "CompanionRoutes.h"
#include "FakeSite.h"
#include "support/CloudHost.h"
#include "support/TestServices.h"
#include "app/DailyCheckCompletion.h"
#include "app/MainViewController.h"
#include "app/SwitcherScreen.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Animations.h"
#include "platform/ui/UserNotificationCenter.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QDBusConnection>
#include <QDateTime>
#include <QNetworkCookie>
#include <QUrl>
#include <QTest>

#include <memory>
#include <optional>

// The app object as main() makes it, on the services of one test, without a session bus
// (no desktop notifications) and with a browser that only records what it was asked to open.
class ShellFixture {
public:
    ShellFixture()
    {
        platform::Animations::setEnabled(false);
        DailyCheckCompletion::reset();
    }
    ~ShellFixture() { quit(); }

    // Stores a signed-in site; header marks a login of an old version.
    static void signIn(const QString &site, bool header = false)
    {
        CoreDataStack store;
        const auto user = store.fetchOrCreate<UserInfo>();
        user->isLoggedIn = true;
        user->url = site;
        user->userName = QStringLiteral("jane");
        if (header)
            user->header = QByteArrayLiteral("b2xkLWhlYWRlcg==");
        store.saveContext();
    }

    // Quits the app and makes the next one's services afresh, in English, with the
    // companion service at url.
    void restartServices(std::unique_ptr<TestServices> &services, const QString &url)
    {
        quit();
        services.reset();
        services = std::make_unique<TestServices>();
        services->settings().set(QStringLiteral("cloudDomainSuffix"), QString::fromLatin1(cloudhost::kSuffix));
        services->settings().set(QStringLiteral("companionBaseURL"),
                                 url + QString::fromLatin1(testsite::CompanionRoutes::kServicePrefix));
        Bundle::setLanguage(QStringLiteral("en"));
    }

    // Stores a signed-in site whose session the fake site knows, for its customer jane, as a
    // sign-in leaves it.
    static void signInWithASession(testsite::FakeSite &site, const QString &url)
    {
        {
            CoreDataStack store;
            store.fetchOrCreate<UserDetails>()->userInfokey = QStringLiteral("jane");
            store.saveContext();
        }
        QNetworkCookie cookie(testsite::FakeSite::kSessionCookie, QByteArray::fromStdString(site.createSession("jane")));
        cookie.setDomain(QUrl(url).host());
        cookie.setPath(QStringLiteral("/"));
        cookie.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(1));
        CookieStore().saveCookies({cookie});
        signIn(url);
    }

    // Starts the app and waits until its first frame is out (the launch's deferred work has
    // run, and what that work queued, such as the badge from delivered notifications) and no
    // launch router stands in for the first screen.
    bool launch(platform::UserDefaults &defaults, const QList<QUrl> &links = {})
    {
        start(defaults, links);
        const bool launched = QTest::qWaitFor([this] {
            platform::ViewController *r = root();
            return app->hasShownFirstFrame() && r && !qobject_cast<SwitcherScreen *>(r);
        });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        return launched;
    }

    // Makes the app object and delegate as main() does and asks for the launch, which runs
    // on the next turn of the event loop.
    void start(platform::UserDefaults &defaults, const QList<QUrl> &links = {})
    {
        app = std::make_unique<FLApplication>(defaults, QStringList{QStringLiteral("en")});
        delegate = std::make_unique<AppDelegate>();
        delegate->setNotificationCenter(
            std::make_unique<platform::UserNotificationCenter>(QDBusConnection(QStringLiteral("kelvaron-test-no-bus"))));
        delegate->setBrowser([this](const QUrl &url) {
            opened.append(url);
            return true;
        });
        app->setDelegate(delegate.get());
        app->start(links);
    }

    void quit()
    {
        if (app)
            app->terminate();
        delegate.reset();
        app.reset();
        CoreDataStack::closeAll();
    }

    platform::ViewController *root() const
    {
        return delegate && delegate->window() ? delegate->window()->rootViewController() : nullptr;
    }
    platform::ViewController *top() const
    {
        return delegate && delegate->window() ? delegate->window()->topLayer() : nullptr;
    }
    platform::Window *window() const { return delegate ? delegate->window() : nullptr; }
    // The signed-in tab bar, when it is the root.
    MainViewController *tabs() const { return qobject_cast<MainViewController *>(root()); }
    platform::AlertController *alert() const
    {
        return window() ? platform::AlertController::topAlert(window()) : nullptr;
    }

    std::unique_ptr<FLApplication> app;
    std::unique_ptr<AppDelegate> delegate;
    QList<QUrl> opened;
};
