#include "site/ShellRoutes.h"
#include "ShellFixture.h"

#include "site/LogFile.h"
#include "app/PlaceholderScreen.h"
#include "app/MainViewController.h"
#include "details/Details.h"
#include "details/DetailsNavigationController.h"
#include "platform/core/PushMessaging.h"
#include "platform/core/SingleInstance.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarItem.h"
#include "session/CommonLogout.h"
#include "session/TextFieldsDesign.h"
#include "session/UrlValidationScreen.h"
#include "app/SwitchScreen.h"
#include "platform/ui/NavigationController.h"
#include "support/TestServices.h"
#include "support/UiDriver.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using platform::Json;

namespace {
// The site the site screen was handed by the link, as its field shows it.
QString siteScreenDetail(platform::ViewController *vc)
{
    auto *screen = qobject_cast<UrlValidationScreen *>(vc);
    return screen && screen->urlTextField ? screen->urlTextField->textField->text() : QStringLiteral("<not the site screen>");
}

// Counts the requests the shell is asked to open, in place of the details screen.
QStringList *countOpenedRequests()
{
    static QStringList opened;
    opened.clear();
    ShellRoutes::installDetailsBuilder([](const QString &issueKey, const QString &, const QString &) -> platform::ViewController * {
        opened.append(issueKey);
        return new PlaceholderScreen(issueKey);
    });
    return &opened;
}
} // namespace

class AppShellUiTest : public ::testing::Test {
protected:
    void TearDown() override { shell.quit(); }

    MainViewController *tabs() const { return qobject_cast<MainViewController *>(shell.root()); }
    bool onSiteScreen() const
    {
        return shell.root() && shell.app->screens().containsScreen(QStringLiteral("loginScreen"))
               && qobject_cast<UrlValidationScreen *>(shell.root())
               && shell.root()->title() == Bundle::localizedString(QStringLiteral("enterJiraURL"));
    }

    TestServices services;
    ShellFixture shell;
};

TEST_F(AppShellUiTest, LaunchShowsTheSiteScreenOrTheTabBarAndSignsOutAnOldVersionsLogin)
{
    struct Case {
        const char *what;
        bool signedIn;
        bool header;
        bool tabBar;
    };
    for (const Case &c : {Case{"fresh installation", false, false, false}, Case{"signed in", true, false, true},
                          Case{"signed in by an old version", true, true, false}}) {
        SCOPED_TRACE(c.what);
        TestServices fresh;
        if (c.signedIn)
            ShellFixture::signIn(QStringLiteral("https://desk.example.com"), c.header);
        ShellFixture one;
        ASSERT_TRUE(one.launch(fresh.defaults()));
        auto *tabBar = qobject_cast<MainViewController *>(one.root());
        EXPECT_EQ(tabBar != nullptr, c.tabBar);
        if (tabBar) {
            EXPECT_EQ(tabBar->selectedIndex(), MainViewController::homeTab);
            QStringList titles;
            for (platform::ViewController *tab : tabBar->viewControllers())
                titles << tab->tabBarItem()->title();
            EXPECT_EQ(titles, (QStringList{Bundle::localizedString(QStringLiteral("portals")), Bundle::localizedString(QStringLiteral("requests")),
                                           Bundle::localizedString(QStringLiteral("notification")),
                                           Bundle::localizedString(QStringLiteral("profile"))}));
            platform::TabBarItem *bell = tabBar->viewControllers().at(MainViewController::notificationsTab)->tabBarItem();
            EXPECT_EQ(bell->badgeValue(), QString());
            one.app->setIconBadgeNumber(2);
            EXPECT_TRUE(QTest::qWaitFor([&] { return bell->badgeValue() == QStringLiteral("2"); }));
            EXPECT_TRUE(UiDriver::findByText(one.delegate->window(), Bundle::localizedString(QStringLiteral("portals"))));
        } else {
            EXPECT_EQ(one.root()->title(), Bundle::localizedString(QStringLiteral("enterJiraURL")));
        }
        if (c.header) {
            CoreDataStack store;
            EXPECT_FALSE(store.fetchOrCreate<UserInfo>()->isLoggedIn) << "the old login is gone";
            EXPECT_EQ(fresh.defaults().stringValue(QStringLiteral("DefaultURL")), QStringLiteral("https://desk.example.com"));
            QFile log(LogFile::shared().currentLogPath());
            ASSERT_TRUE(log.open(QIODevice::ReadOnly));
            EXPECT_TRUE(log.readAll().contains("unRegister Rest API :")) << "push de-registration was started";
        }
        one.quit();
    }
}

TEST_F(AppShellUiTest, ALinkWhileSignedOutOpensTheSiteScreenOnTheLinkedSite)
{
    ASSERT_TRUE(shell.launch(services.defaults()));
    ASSERT_TRUE(onSiteScreen());
    platform::ViewController *before = shell.root();

    EXPECT_TRUE(shell.app->openUrl(QUrl(QStringLiteral(
        "kelvaron://open?baseurl=%20Desk.Example.COM/servicedesk/customer/portal/2&username=jane%40example.com&requestType=9"))));
    EXPECT_NE(shell.root(), before) << "a new site screen";
    EXPECT_TRUE(onSiteScreen());
    EXPECT_EQ(siteScreenDetail(shell.root()), QStringLiteral("https://desk.example.com"));
    EXPECT_EQ(shell.delegate->userEmail, QStringLiteral("jane@example.com"));
    EXPECT_EQ(shell.delegate->requestTypeId, QStringLiteral("9"));
    EXPECT_TRUE(UiDriver::findByText(shell.delegate->window(), QStringLiteral("https://desk.example.com")));

    // Another scheme leaves its items but switches nothing.
    platform::ViewController *current = shell.root();
    shell.app->openUrl(QUrl(QStringLiteral("https://elsewhere.example.com/?username=bob")));
    EXPECT_EQ(shell.root(), current);
    EXPECT_EQ(shell.delegate->userEmail, QStringLiteral("bob"));
}

TEST_F(AppShellUiTest, ALinkWhileSignedInRebuildsTheTabBarForTheSameSiteAndRefusesAnotherSite)
{
    ShellFixture::signIn(QStringLiteral("https://desk.example.com"));
    ASSERT_TRUE(shell.launch(services.defaults()));
    MainViewController *first = tabs();
    ASSERT_TRUE(first);
    first->setSelectedIndex(MainViewController::profileTab);

    QStringList *opened = countOpenedRequests();
    shell.app->openUrl(QUrl(QStringLiteral("kelvaron://open?baseurl=HTTPS://desk.example.com/&issueKey=SD-7&portalid=3")));
    MainViewController *second = tabs();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->selectedIndex(), MainViewController::homeTab);
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened->size() == 1; }));
    EXPECT_EQ(*opened, QStringList{QStringLiteral("SD-7")});

    QSignalSpy refused(shell.delegate.get(), &AppDelegate::linkRefused);
    shell.app->openUrl(QUrl(QStringLiteral("kelvaron://open?baseurl=other.example.org&issueKey=XX-1")));
    EXPECT_EQ(tabs(), second) << "the signed-in session is left alone";
    EXPECT_NE(shell.delegate->issueKey, QStringLiteral("XX-1")) << "nothing of the foreign link is kept";
    EXPECT_EQ(*opened, QStringList{QStringLiteral("SD-7")});
    EXPECT_EQ(refused.count(), 1);
    platform::AlertController *alert = platform::AlertController::topAlert(shell.delegate->window());
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->message().contains(QStringLiteral("https://other.example.org")));
    EXPECT_TRUE(alert->message().startsWith(Bundle::localizedString(QStringLiteral("linkOtherSite"))));
    EXPECT_TRUE(UiDriver::clickText(shell.delegate->window(), Bundle::localizedString(QStringLiteral("ok"))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !platform::AlertController::topAlert(shell.delegate->window()); }));
}

// A link's values are acted on once: its request opens once, however often the tab bar is
// built again, and a sign-out forgets the link, so the next user's site screen checks nothing
// by itself.
TEST_F(AppShellUiTest, ALinksRequestOpensOnceAndASignOutForgetsTheLink)
{
    ShellFixture::signIn(QStringLiteral("https://desk.example.com"));
    ASSERT_TRUE(shell.launch(services.defaults()));
    QStringList *opened = countOpenedRequests();
    shell.app->openUrl(QUrl(QStringLiteral(
        "kelvaron://open?baseurl=https://desk.example.com&issueKey=SD-7&portalid=3&username=jane")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened->size() == 1; }));

    // Another tab bar, as a language change or the next sign-in builds it.
    MainViewController *before = tabs();
    SwitchScreen::switchRootViewController(std::nullopt);
    ASSERT_TRUE(tabs());
    ASSERT_NE(tabs(), before);
    platform::ViewController *home = tabs()->viewControllers().at(MainViewController::homeTab);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto *navigation = qobject_cast<platform::NavigationController *>(home);
        return navigation && navigation->topViewController() && navigation->topViewController()->isViewLoaded();
    }));
    QCoreApplication::processEvents();
    EXPECT_EQ(*opened, QStringList{QStringLiteral("SD-7")}) << "the link's request opened again";

    CommonLogout::logout(QStringLiteral("https://desk.example.com"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return onSiteScreen(); }));
    EXPECT_EQ(shell.delegate->baseURL, QString());
    EXPECT_EQ(shell.delegate->issueKey, QString());
    EXPECT_EQ(shell.delegate->userEmail, QString());
    auto *site = qobject_cast<UrlValidationScreen *>(shell.root());
    ASSERT_TRUE(site);
    EXPECT_FALSE(site->isValidating()) << "the site screen checked the old link's site by itself";
    EXPECT_FALSE(platform::AlertController::topAlert(shell.delegate->window()));
    ShellRoutes::installDetailsBuilder({});
}

TEST_F(AppShellUiTest, ASecondStartHandsItsLinkAndPushMessagesToTheRunningApp)
{
    QTemporaryDir run;
    platform::SingleInstance instance(run.path() + QStringLiteral("/instance.socket"));
    ASSERT_TRUE(instance.listen());
    ASSERT_TRUE(shell.launch(services.defaults()));
    shell.app->listenTo(instance);

    platform::SingleInstance secondStart(instance.socketPath());
    ASSERT_TRUE(secondStart.sendToRunning(
        {Json::object().set("open", Json(QStringLiteral("kelvaron://open?baseurl=desk.example.com&username=jane")))}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return siteScreenDetail(shell.root()) == QStringLiteral("https://desk.example.com"); }));
    EXPECT_EQ(shell.delegate->userEmail, QStringLiteral("jane"));
}

TEST_F(AppShellUiTest, APushInTheForegroundRaisesTheBadgeAndAnnouncesItself)
{
    ShellFixture::signIn(QStringLiteral("https://desk.example.com"));
    ASSERT_TRUE(shell.launch(services.defaults()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.app->isActive(); }));
    QObject observer;
    int announced = 0;
    platform::NotificationCenter::defaultCenter().addObserver(QStringLiteral("ReceiveData"), &observer,
                                                              [&](const QVariantMap &info) {
                                                                  EXPECT_TRUE(info.isEmpty());
                                                                  ++announced;
                                                              });
    QTemporaryDir run;
    platform::SingleInstance instance(run.path() + QStringLiteral("/instance.socket"));
    ASSERT_TRUE(instance.listen());
    shell.app->listenTo(instance);
    const Json payload = Json::object().set("issueKey", Json(QStringLiteral("SD-1"))).set("title", Json(QStringLiteral("Printer")));
    ASSERT_TRUE(platform::SingleInstance(instance.socketPath())
                    .sendToRunning({Json::object().set("push", payload), Json::object().set("push", payload)}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return announced == 2; }));
    EXPECT_EQ(shell.app->iconBadgeNumber(), 2);
    platform::TabBarItem *bell = tabs()->viewControllers().at(MainViewController::notificationsTab)->tabBarItem();
    EXPECT_TRUE(QTest::qWaitFor([&] { return bell->badgeValue() == QStringLiteral("2"); }));
    EXPECT_EQ(shell.delegate->messaging().receivedMessageCount(), 2);
}

TEST_F(AppShellUiTest, ATappedNotificationOpensItsRequestAfterAShortDelay)
{
    struct Case {
        const char *what;
        Json payload;
        QString key;
        QString portal;
        QString title;
    };
    const Case cases[] = {
        {"id wins over issueKey",
         Json::object().set("id", Json(QStringLiteral("SD-2"))).set("issueKey", Json(QStringLiteral("SD-1")))
             .set("portalId", Json(QStringLiteral("7"))).set("title", Json(QStringLiteral("Printer"))).set("gcm.message_id", Json(QStringLiteral("m1"))),
         QStringLiteral("SD-2"), QStringLiteral("7"), QStringLiteral("Printer")},
        {"an id that is a number counts as absent",
         Json::object().set("id", Json(42)).set("issueKey", Json(QStringLiteral("SD-1"))).set("portalId", Json(7)),
         QStringLiteral("SD-1"), QString(), QString()},
        {"neither", Json::object().set("title", Json(QStringLiteral("Hello"))), QString(), QString(), QStringLiteral("Hello")},
    };
    ShellFixture::signIn(QStringLiteral("https://desk.example.com"));
    ASSERT_TRUE(shell.launch(services.defaults()));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QSignalSpy presented(shell.delegate.get(), &AppDelegate::pushedRequestPresented);
        shell.app->openNotification(c.payload);
        services.clock().advance(AppDelegate::pushOpenDelayMs - 1);
        EXPECT_EQ(presented.count(), 0);
        EXPECT_EQ(shell.top(), shell.root());
        services.clock().advance(1);
        ASSERT_EQ(presented.count(), 1);
        auto *navigation = qobject_cast<DetailsNavigationController *>(shell.top());
        ASSERT_TRUE(navigation);
        EXPECT_EQ(navigation->modalPresentationStyle(), platform::ViewController::ModalPresentationStyle::SlideIn);
        auto *screen = qobject_cast<Details *>(navigation->topViewController());
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->issueKey, c.key);
        EXPECT_EQ(screen->portalId, c.portal);
        EXPECT_EQ(screen->navigationItem()->title(), c.title);
        // The payload's title stands in the bar until the request is loaded.
        if (!c.title.isEmpty()) {
            EXPECT_TRUE(UiDriver::findByText(shell.delegate->window(), c.title));
        }
        EXPECT_EQ(navigation->presentingViewController(), shell.root());
        bool gone = false;
        navigation->dismiss(false, [&] { gone = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return gone && shell.top() == shell.root(); }));
    }
}

// Two taps in a row: the first request opens, the second finds the screen taken and is not
// announced as shown.
TEST_F(AppShellUiTest, OnlyAPresentedRequestIsAnnounced)
{
    ShellFixture::signIn(QStringLiteral("https://desk.example.com"));
    ASSERT_TRUE(shell.launch(services.defaults()));
    QSignalSpy presented(shell.delegate.get(), &AppDelegate::pushedRequestPresented);
    shell.app->openNotification(Json::object().set("issueKey", Json(QStringLiteral("SD-1"))));
    shell.app->openNotification(Json::object().set("issueKey", Json(QStringLiteral("SD-2"))));
    services.clock().advance(AppDelegate::pushOpenDelayMs);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(presented.count(), 1);
    auto *navigation = qobject_cast<DetailsNavigationController *>(shell.top());
    ASSERT_TRUE(navigation);
    EXPECT_EQ(qobject_cast<Details *>(navigation->topViewController())->issueKey, QStringLiteral("SD-1"));
}

TEST_F(AppShellUiTest, ThePushTokenIsStoredAndAnnouncedAndStaysTheSameAcrossStarts)
{
    QObject observer;
    QStringList announced;
    platform::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("FCMToken"), &observer,
        [&](const QVariantMap &info) { announced << info.value(QStringLiteral("token")).toString(); });
    ASSERT_TRUE(shell.launch(services.defaults()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return announced.size() == 1; }));
    const QString token = services.defaults().stringValue(QStringLiteral("token"));
    EXPECT_FALSE(token.isEmpty());
    EXPECT_EQ(announced.first(), token);
    shell.quit();

    ASSERT_TRUE(shell.launch(services.defaults()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return announced.size() == 2; }));
    EXPECT_EQ(announced.at(1), token);

    shell.delegate->storePushToken(std::nullopt);
    EXPECT_FALSE(services.defaults().contains(QStringLiteral("token")));
    EXPECT_EQ(announced.size(), 2) << "no token, no announcement";
}

namespace {
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

int createdLogLines()
{
    return int(fileBytes(LogFile::shared().currentLogPath()).count("Created Log File"));
}
} // namespace

TEST_F(AppShellUiTest, TheFirstScreenIsTheWindowsRootBeforeTheWindowShows)
{
    struct Case {
        const char *what;
        bool signedIn;
    };
    for (const Case &c : {Case{"signed out", false}, Case{"signed in", true}}) {
        SCOPED_TRACE(c.what);
        TestServices fresh;
        if (c.signedIn)
            ShellFixture::signIn(QStringLiteral("https://desk.example.com"));
        ShellFixture one;
        one.start(fresh.defaults());
        std::optional<bool> routerShown;
        QObject watcher;
        QObject::connect(one.app.get(), &platform::Application::launched, &watcher, [&] {
            routerShown = qobject_cast<SwitcherScreen *>(one.root()) != nullptr;
            EXPECT_TRUE(one.delegate->window()->isVisible());
            EXPECT_FALSE(one.delegate->window()->hasPaintedFirstFrame());
            if (c.signedIn)
                EXPECT_NE(qobject_cast<MainViewController *>(one.root()), nullptr);
            else
                EXPECT_NE(qobject_cast<UrlValidationScreen *>(one.root()), nullptr);
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return one.app->hasShownFirstFrame(); }));
        ASSERT_TRUE(routerShown.has_value());
        EXPECT_FALSE(*routerShown) << "no launch router stands in for the first screen";
        one.quit();
    }
}

TEST_F(AppShellUiTest, WhatTheStartKeepsAfterItsFirstFrameIsWrittenInOneGo)
{
    // A language that the device's English replaces, so the start has something to keep.
    services.defaults().setString(QStringLiteral("currentLanguage"), QStringLiteral("DE"));
    const QString defaultsPath = services.defaults().filePath();
    const QByteArray before = fileBytes(defaultsPath);

    shell.start(services.defaults());
    std::optional<QByteArray> whileItRan;
    std::optional<QString> languageWhileItRan;
    QObject watcher;
    // Posted as the frame is out: it runs once the work after the frame has, before the
    // token it asked for arrives.
    QObject::connect(shell.app.get(), &platform::Application::firstFrameShown, &watcher, [&] {
        QMetaObject::invokeMethod(&watcher, [&] {
            whileItRan = fileBytes(defaultsPath);
            languageWhileItRan = services.defaults().stringValue(QStringLiteral("currentLanguage"));
        }, Qt::QueuedConnection);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.app->hasShownFirstFrame() && whileItRan.has_value(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !services.defaults().writesHeld(); }));

    EXPECT_EQ(languageWhileItRan, u"EN") << "the value itself changes at once";
    EXPECT_EQ(*whileItRan, before) << "the file waits for the rest";
    const QByteArray after = fileBytes(defaultsPath);
    EXPECT_TRUE(after.contains("currentLanguage=EN")) << after.constData();
    EXPECT_TRUE(after.contains("token=")) << "the push token, delivered last, is in the same write";
}

TEST_F(AppShellUiTest, AStartThatEndsBeforeItsFirstFrameLeavesTheStoredValuesAsTheyWere)
{
    // A language that the device's English replaces: kept only once the frame is out.
    services.defaults().setString(QStringLiteral("currentLanguage"), QStringLiteral("DE"));
    const QString defaultsPath = services.defaults().filePath();
    const QString folder = services.paths().privateDataDir();
    const QByteArray before = fileBytes(defaultsPath);
    QFile::remove(LogFile::shared().currentLogPath());   // counted from here on

    shell.start(services.defaults());
    // The launch alone, as when the process ends before the window system took a frame.
    QCoreApplication::sendPostedEvents(shell.app.get(), QEvent::MetaCall);
    ASSERT_TRUE(shell.app->isLaunched());
    ASSERT_FALSE(shell.app->hasShownFirstFrame());
    ASSERT_NE(qobject_cast<UrlValidationScreen *>(shell.root()), nullptr);
    shell.quit();

    EXPECT_EQ(fileBytes(defaultsPath), before) << "preferences as they were";
    EXPECT_FALSE(QFileInfo::exists(CoreDataStack().storePath())) << "no store made";
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/push"))) << "no push registration made";
    EXPECT_EQ(createdLogLines(), 0) << "no log line written";

    // The same start carried on to its first frame does all of that.
    shell.start(services.defaults());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.app->hasShownFirstFrame(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return services.defaults().contains(QStringLiteral("token")); }));
    EXPECT_EQ(services.defaults().stringValue(QStringLiteral("currentLanguage")), u"EN");
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/push/registration-token")));
    EXPECT_EQ(createdLogLines(), 1);
}
