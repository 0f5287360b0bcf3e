/*
 * Gives tests of the home tab a fixture that builds the application and its window, signs a user
 * in and opens the tab. A test sets up its site first, calls signIn(), then open(), which finds
 * the Portals screen in the tab's navigation controller and starts counting finished loads. The
 * first load is held back by a delay on the test clock, so a test can let open() run it or pass
 * false and advance the clock itself.
 */
#pragma once

#include "../session/RestSiteTest.h"
#include "app/DailyCheckCompletion.h"
#include "app/MainStoryboard.h"
#include "platform/core/ManualClock.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/EmptyStatePage.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "portals/PortalTableCell.h"
#include "portals/Portals.h"
#include "portals/PushRegistrationSync.h"
#include "site/Bundle.h"
#include "site/CookieStore.h"
#include "site/ShellRoutes.h"
#include "support/QtPrinters.h"
#include "support/UiDriver.h"

#include <QLabel>
#include <QNetworkCookie>
#include <QTest>

#include <memory>
#include <string>

// The home tab as the signed-in user's first tab, on a phone-sized window, against the fake
// site with a live session.
class PortalsScreenTest : public RestSiteTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since the steps below and the tests rely on the site and
        // services it provides.
        RestSiteTest::SetUp();
        platform::Animations::setEnabled(false);
        platform::Device::setIdiomOverride(platform::Device::Idiom::Phone);
        Bundle::setLanguage(QStringLiteral("en"));
        DailyCheckCompletion::reset();
        // The observer captures this fixture, so TearDown must clear it before the fixture is
        // destroyed.
        PushRegistrationSync::setObserver([this](bool on) { pushResyncs.append(on); });
        app = std::make_unique<platform::Application>();
        MainStoryboard::registerScreens(app->screens());
        window = std::make_unique<platform::Window>();
        window->resize(390, 844);
    }

    void TearDown() override
    {
        // The window goes before the application whose screens it shows, the reverse of the order
        // in which they were made.
        window.reset();
        app.reset();
        PushRegistrationSync::setObserver({});
        DailyCheckCompletion::reset();
        ShellRoutes::uninstall();
        platform::Device::setIdiomOverride(std::nullopt);
        RestSiteTest::TearDown();
    }

    // Stores a signed-in site with a session the site knows.
    void signIn(testsite::FakeSite &on, const QString &url)
    {
        // The stored user and the cookie below have to agree with the site: both belong to jane,
        // and the session is one the site itself created.
        CoreDataStack store;
        auto info = store.fetchOrCreate<UserInfo>();
        info->url = url;
        info->isLoggedIn = true;
        info->userName = QStringLiteral("jane");
        store.saveContext();
        on.addUser("jane", "secret");
        session = on.createSession("jane");
        QNetworkCookie cookie(testsite::FakeSite::kSessionCookie, QByteArray::fromStdString(session));
        // A cookie's domain is a bare host, so the scheme and port of the address are dropped.
        cookie.setDomain(QUrl(url).host());
        cookie.setPath(QStringLiteral("/"));
        CookieStore().saveCookies({cookie});
    }
    void signIn() { signIn(site, serverUrl()); }

    // Shows the home tab and lets its first load run to the end.
    void open(bool waitForLoad = true)
    {
        tab = app->screens().instantiate(QStringLiteral("homeTab"));
        ASSERT_NE(tab, nullptr);
        window->setRootViewController(tab);
        window->makeKeyAndVisible();
        portals = qobject_cast<Portals *>(navigation()->viewControllers().value(0));
        ASSERT_NE(portals, nullptr);
        // Connecting after the window is shown misses no load, because the first one waits for the
        // clock to be advanced below. The context object ends the connection when it is destroyed.
        QObject::connect(portals, &Portals::loadFinished, &context, [this] { ++loads; });
        if (!waitForLoad)
            return;
        services->clock().advance(Portals::firstLoadDelayMs);
        ASSERT_TRUE(waitForLoads(1));
    }

    platform::NavigationController *navigation() const { return qobject_cast<platform::NavigationController *>(tab); }

    // Whether `count` list loads have ended since the tab opened.
    bool waitForLoads(int count)
    {
        // The count is cumulative and is not reset here, so after open() a test waits for 2 to see
        // one more load end. Gives false if 10 seconds pass first.
        return QTest::qWaitFor([&] { return loads >= count; }, 10000);
    }

    // The names of the rows as the table shows them, top to bottom.
    QStringList rowNames() const
    {
        QStringList names;
        for (int row = 0; row < portals->tableViewList->numberOfRows(0); ++row) {
            // Each row is scrolled to before its cell is asked for, so that rows below the visible
            // part of the window are read too.
            portals->tableViewList->scrollToRow({0, row}, platform::TableView::ScrollPosition::None);
            auto *cell = qobject_cast<PortalTableCell *>(portals->tableViewList->cellForRow({0, row}));
            // A row without a cell of the expected type still adds an entry, which keeps the list
            // as long as the table and makes the gap visible in a failure.
            names.append(cell ? cell->portalName->text() : QStringLiteral("<no cell>"));
        }
        return names;
    }

    platform::AlertController *alert() const { return platform::AlertController::topAlert(window.get()); }

    // Looks the wording up by key, so tests match what the screen shows in the language set in
    // SetUp.
    static QString text(const char *key) { return Bundle::localizedString(QString::fromUtf8(key)); }

    static std::string cookieOf(const testsite::RecordedRequest &request) { return request.header("Cookie"); }

    std::unique_ptr<platform::Application> app;
    std::unique_ptr<platform::Window> window;
    platform::ViewController *tab = nullptr;
    // Null until open() has found the screen.
    Portals *portals = nullptr;
    std::string session;
    QList<bool> pushResyncs;
    int loads = 0;
};
