#include "app/ShellFixture.h"
#include "support/SiteTest.h"
#include "support/WebPageDriver.h"

#include "site/CoreDataStack.h"
#include "site/UserInfo.h"
#include "app/MainViewController.h"
#include "platform/core/CookieJar.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/GlShareContext.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/WebEngineLoader.h"
#include "platform/ui/WebProfile.h"
#include "platform/ui/WebView.h"
#include "site/CookieStore.h"
#include "session/SsoLogin.h"
#include "session/SsoLoginFunction.h"
#include "session/SsoLoginNavigation.h"

#include <QLabel>
#include <QToolButton>

#include <QDir>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include "support/UiDriver.h"
#include "support/KeptSession.h"

#include <unistd.h>

namespace {

constexpr int kPageTimeoutMs = 20000;

// The web engine runs headless here: no sandbox (tests may run as root) and no GPU.
using webpagedriver::prepareHeadlessWebEngine;

// Names of this process's child processes: the web engine's helpers show up here.
QStringList childProcesses()
{
    QStringList names;
    const QString self = QString::number(::getpid());
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : entries) {
        QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString line = QString::fromUtf8(stat.readAll());
        // pid (comm) state ppid ...
        const qsizetype close = line.lastIndexOf(u')');
        const QStringList rest = line.mid(close + 2).split(u' ');
        if (close > 0 && rest.size() > 1 && rest.at(1) == self)
            names.append(line.mid(line.indexOf(u'(') + 1, close - line.indexOf(u'(') - 1));
    }
    return names;
}

// The driver's wait, with this file's page time-out as its default.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = kPageTimeoutMs)
{
    return webpagedriver::waitUntil(condition, timeoutMs);
}

class SsoLoginUiTest : public SiteTest {
protected:
    void SetUp() override
    {
        prepareHeadlessWebEngine();
        SiteTest::SetUp();
        site.addUser("jane", "pw-jane");
    }

    static void storeSite(const QString &siteAddress, const QString &pageToLoad)
    {
        CoreDataStack store;
        const auto user = store.fetchOrCreate<UserInfo>();
        user->url = siteAddress;
        user->sSOLoginURL = pageToLoad;
        user->isSSO = true;
        store.saveContext();
    }

    // Follows the pages the view finishes. Asking the page for its address while it loads
    // can stall the load, so the test only listens.
    void watch(platform::WebView *web)
    {
        QObject::connect(web, &platform::WebView::navigationFinished, web,
                         [this](const QUrl &url, bool) { finished = url; });
    }

    // Waits until the web view has finished host/path.
    bool waitForPage(platform::WebView *web, const QString &host, const QString &path)
    {
        const bool shown = waitUntil(
            [&] { return web && !web->isLoading() && finished.host() == host && finished.path() == path; });
        if (!shown)
            ADD_FAILURE() << "the view last finished " << finished.toString().toStdString();
        return shown;
    }

    bool waitForMarker(platform::WebView *web)
    {
        return waitUntil([&] { return web && SsoLogin::hasSignedInMarker(web->profile()->cookies(), finished); });
    }

    QUrl finished;

    static void runScript(platform::WebView *web, const QString &script)
    {
        bool done = false;
        QObject context;
        web->runJavaScript(script + QStringLiteral(";true"), &context, [&](const QVariant &) { done = true; });
        ASSERT_TRUE(waitUntil([&] { return done; }, kPageTimeoutMs)) << "the page did not run the script";
    }

    static void submitLogin(platform::WebView *web, const QString &user, const QString &password)
    {
        runScript(web, QStringLiteral("document.getElementById('os_username').value='%1';"
                                      "document.getElementById('os_password').value='%2';"
                                      "document.getElementById('login-form').submit()")
                           .arg(user, password));
    }

    int requestsWithHost(const std::string &path, const QString &host) const
    {
        int count = 0;
        for (const testsite::RecordedRequest &request : site.requestsTo(path))
            count += toQString(request.header("Host")) == host ? 1 : 0;
        return count;
    }
};

TEST_F(SsoLoginUiTest, ClearingWebDataBeforeAnyWebViewDoesNotStartTheEngine)
{
    SsoLoginFunction::clearWebData();
    QCoreApplication::processEvents();
    EXPECT_FALSE(platform::WebProfile::isEngineLoaded());
    EXPECT_FALSE(childProcesses().contains(QStringLiteral("QtWebEngineProcess"))) << childProcesses().join(u' ').toStdString();
}

// One sign-in through the site's pages: a page of another host that says "signed in" is not
// taken for the site, the two-factor step is passed over, and the portals page completes it.
TEST_F(SsoLoginUiTest, SignsInOnTheSitesOwnPagesAndKeepsItsSession)
{
    const QString siteAddress = serverUrl();
    const QString siteHost = QUrl(siteAddress).host();
    const QString hostAndPort = siteHost + u':' + QString::number(site.port());
    const QString otherSite = toQString(site.url(cloudhost::kHost));
    // The other host is the identity service: the page may go there.
    services->settings().set(QStringLiteral("identityServiceURL"), otherSite);
    storeSite(siteAddress, otherSite + QStringLiteral("/login.jsp"));

    ShellFixture shell;
    ASSERT_TRUE(shell.launch(services->defaults()));
    EXPECT_FALSE(platform::WebProfile::isEngineLoaded()) << "the app's start loaded the web engine";
    EXPECT_TRUE(platform::GlShareContext::isPending()) << "the app's start made the web engine's OpenGL context";
    platform::Window *window = shell.delegate->window();
    ASSERT_TRUE(window);
    QSignalSpy rootChanges(window, &platform::Window::rootViewControllerChanged);

    auto *navigation = platform::Application::instance()->screens().instantiateAs<SsoLoginNavigation>(
        QStringLiteral("ssoLogin"));
    ASSERT_TRUE(navigation);
    QPointer<SsoLogin> screen = navigation->loginScreen();
    ASSERT_TRUE(screen);
    shell.root()->present(navigation, platform::ViewController::ModalPresentationStyle::FullScreen, false);
    ASSERT_TRUE(waitUntil([&] { return screen && screen->isAppeared(); }, kPageTimeoutMs));
    QSignalSpy signedIn(screen.data(), &SsoLogin::signedIn);
    QPointer<platform::WebView> web = screen->webView;
    ASSERT_TRUE(web);
    watch(web);
    // The page to load is under the cloud suffix.
    EXPECT_EQ(screen->title(), Bundle::localizedString(QStringLiteral("loginThroughCloud")));

    // Another host: its sign-in sets the marker there, and nothing completes.
    ASSERT_TRUE(waitForPage(web, QString::fromLatin1(cloudhost::kHost), QStringLiteral("/login.jsp")));
    submitLogin(web, QStringLiteral("jane"), QStringLiteral("pw-jane"));
    ASSERT_TRUE(waitForPage(web, QString::fromLatin1(cloudhost::kHost), QStringLiteral("/servicedesk/customer/portals")));
    ASSERT_TRUE(waitForMarker(web));
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->enterdValidation) << "a page of another host started the completion";

    // The site itself, with a two-factor step after the password.
    web->load(QUrl(siteAddress + QStringLiteral("/login.jsp?os_destination=/plugins/servlet/twofactor/verify")));
    ASSERT_TRUE(waitForPage(web, siteHost, QStringLiteral("/login.jsp")));
    submitLogin(web, QStringLiteral("jane"), QStringLiteral("pw-jane"));
    ASSERT_TRUE(waitForPage(web, siteHost, QStringLiteral("/plugins/servlet/twofactor/verify")));
    ASSERT_TRUE(waitForMarker(web));
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->enterdValidation) << "the two-factor page completed the sign-in";
    EXPECT_TRUE(site.requestsTo("/rest/servicedeskapi/info").empty());

    runScript(web, QStringLiteral("document.getElementById('code').value='123456';"
                                  "document.getElementById('twofactor-form').submit()"));
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<MainViewController *>(shell.root()) != nullptr; },
                                kPageTimeoutMs))
        << "the tab bar did not replace the site screen";
    QCoreApplication::processEvents();

    EXPECT_EQ(signedIn.count(), 1);
    EXPECT_EQ(rootChanges.count(), 1);
    EXPECT_EQ(requestsWithHost("/rest/servicedeskapi/info", hostAndPort), 1);
    EXPECT_EQ(site.requestsTo("/rest/servicedeskapi/info").size(), 1u);
    // The portals page is reloaded once when the view first reaches it.
    EXPECT_EQ(requestsWithHost("/servicedesk/customer/portals", hostAndPort), 2);
    const std::vector<testsite::RecordedRequest> pages = site.requestsTo("/login.jsp");
    ASSERT_FALSE(pages.empty());
    EXPECT_TRUE(toQString(pages.front().header("User-Agent")).endsWith(SsoLogin::userAgentApplicationName()));

    CoreDataStack store;
    const auto user = store.fetchOrCreate<UserInfo>();
    EXPECT_TRUE(user->isLoggedIn);
    EXPECT_EQ(user->url.value_or(QString()), siteAddress);
    EXPECT_EQ(user->jira_version.value_or(QString()), QStringLiteral("4.22.0"));

    // The session kept is the site's: its session cookie, nothing of the other host.
    const QVariantList saved = KeptSession::inKeyring(services->keychain()).value_or(QVariantList());
    QString session;
    for (const QVariant &entry : saved) {
        const QVariantMap cookie = entry.toMap();
        EXPECT_EQ(cookie.value(QStringLiteral("domain")).toString(), siteHost)
            << cookie.value(QStringLiteral("name")).toString().toStdString();
        if (cookie.value(QStringLiteral("name")).toString() == QString::fromLatin1(testsite::FakeSite::kSessionCookie))
            session = cookie.value(QStringLiteral("value")).toString();
    }
    ASSERT_FALSE(session.isEmpty()) << "no session cookie saved";
    testsite::RecordedRequest probe;
    probe.headers.emplace_back("Cookie", std::string(testsite::FakeSite::kSessionCookie) + "=" + session.toStdString());
    EXPECT_EQ(site.sessionUser(probe), "jane");
}

// The site's page sends the user on to another host over plain http: the view does not go,
// so that host learns nothing, and the sign-in still completes on the site itself.
TEST_F(SsoLoginUiTest, ThePageGoesToNoOtherPlainHttpHostAndCompletesOnTheChosenSite)
{
    const QString siteAddress = serverUrl();
    const QString siteHost = QUrl(siteAddress).host();
    const QString otherHost = QStringLiteral("other.localhost:") + QString::number(site.port());
    site.script("GET", "/jump",
                testsite::Reply::empty(302).withHeader("Location", "http://" + otherHost.toStdString() + "/login.jsp"));
    storeSite(siteAddress, siteAddress + QStringLiteral("/jump"));

    ShellFixture shell;
    ASSERT_TRUE(shell.launch(services->defaults()));
    auto *navigation = platform::Application::instance()->screens().instantiateAs<SsoLoginNavigation>(
        QStringLiteral("ssoLogin"));
    ASSERT_TRUE(navigation);
    QPointer<SsoLogin> screen = navigation->loginScreen();
    ASSERT_TRUE(screen);
    shell.root()->present(navigation, platform::ViewController::ModalPresentationStyle::FullScreen, false);
    ASSERT_TRUE(waitUntil([&] { return screen && screen->isAppeared(); }, kPageTimeoutMs));
    QPointer<platform::WebView> web = screen->webView;
    ASSERT_TRUE(web);
    watch(web);

    ASSERT_TRUE(waitUntil([&] { return !site.requestsTo("/jump").empty() && web && !web->isLoading(); }));
    // Long enough for a followed redirect to arrive; none may.
    EXPECT_FALSE(waitUntil([&] { return requestsWithHost("/login.jsp", otherHost) > 0; }, 1500));
    EXPECT_EQ(requestsWithHost("/login.jsp", otherHost), 0) << "the page went to another host over plain http";

    web->load(QUrl(siteAddress + QStringLiteral("/login.jsp")));
    ASSERT_TRUE(waitForPage(web, siteHost, QStringLiteral("/login.jsp")));
    submitLogin(web, QStringLiteral("jane"), QStringLiteral("pw-jane"));
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<MainViewController *>(shell.root()) != nullptr; }, kPageTimeoutMs));
    EXPECT_EQ(CoreDataStack().fetchOrCreate<UserInfo>()->url.value_or(QString()), siteAddress);
}

// Without the engine module the single sign-on screen says so, in place of the page; the
// user can go back and the rest of the app is untouched.
TEST_F(SsoLoginUiTest, WithoutTheEngineModuleTheScreenSaysSoAndLetsTheUserGoBack)
{
    if (platform::WebProfile::isEngineLoaded())
        GTEST_SKIP() << "the web engine was loaded by an earlier test of this process";
    platform::WebEngineLoader::setModulePath(QDir::temp().filePath(QStringLiteral("no-such-module/libkelvaron-webengine.so")));
    storeSite(serverUrl(), serverUrl() + QStringLiteral("/login.jsp"));

    ShellFixture shell;
    ASSERT_TRUE(shell.launch(services->defaults()));
    platform::ViewController *siteScreen = shell.root();
    ASSERT_TRUE(siteScreen);
    auto *navigation = platform::Application::instance()->screens().instantiateAs<SsoLoginNavigation>(
        QStringLiteral("ssoLogin"));
    ASSERT_TRUE(navigation);
    QPointer<SsoLogin> screen = navigation->loginScreen();
    ASSERT_TRUE(siteScreen->present(navigation, platform::ViewController::ModalPresentationStyle::FullScreen, false));
    ASSERT_TRUE(waitUntil([&] { return screen && screen->isAppeared(); }, kPageTimeoutMs));

    ASSERT_TRUE(screen->unavailableLabel);
    EXPECT_TRUE(screen->unavailableLabel->isVisible());
    EXPECT_EQ(screen->unavailableLabel->text(), Bundle::localizedString(QStringLiteral("webPagesUnavailable")));
    EXPECT_FALSE(screen->webView->isVisible());
    EXPECT_FALSE(screen->reloadButton->isEnabled());
    EXPECT_FALSE(platform::WebProfile::isEngineLoaded());
    EXPECT_FALSE(platform::WebEngineLoader::failure().isEmpty());
    EXPECT_TRUE(site.requestsTo("/login.jsp").empty()) << "nothing can have loaded the page";

    ASSERT_TRUE(UiDriver::clickText(navigation->view(), Bundle::localizedString(QStringLiteral("back"))));
    EXPECT_TRUE(waitUntil([&] { return siteScreen->presentedViewController() == nullptr; }, 5000))
        << "the back button closes the screen";
    EXPECT_EQ(shell.root(), siteScreen);
    platform::WebEngineLoader::setModulePath(QString());
}

} // namespace
