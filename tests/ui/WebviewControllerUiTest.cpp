#include "support/SiteTest.h"

#include "site/CookieStore.h"
#include "site/CoreDataStack.h"
#include "site/UserInfo.h"
#include "platform/ui/WebView.h"
#include "ui/ComponentGrab.h"
#include "ui/WebviewController.h"
#include "support/WebPageDriver.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QNetworkCookie>
#include <QPointer>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPageTimeoutMs = 20000;

using webpagedriver::prepareHeadlessWebEngine;

bool waitUntil(const std::function<bool()> &condition, int timeoutMs = kPageTimeoutMs)
{
    return webpagedriver::waitUntil(condition, timeoutMs);
}

void storeSite(const QString &siteAddress)
{
    CoreDataStack store;
    const auto user = store.fetchOrCreate<UserInfo>();
    user->url = siteAddress;
    user->isLoggedIn = true;
    store.saveContext();
}

// What the desktop would start for a scheme a page hands it.
class SchemeHandler : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

class WebviewControllerTest : public SiteTest {
protected:
    void SetUp() override
    {
        SiteTest::SetUp();
        storeSite(serverUrl());
        WebviewController::setDesktopOpener([this](const QUrl &url) {
            handedToDesktop.append(url);
            return true;
        });
    }
    void TearDown() override
    {
        WebviewController::setDesktopOpener({});
        SiteTest::TearDown();
    }

    QList<QUrl> handedToDesktop;
};

TEST_F(WebviewControllerTest, WrapsTheFragmentInTheReadOnlyComponent)
{
    WebviewController controller(QStringLiteral("Hello"));
    EXPECT_TRUE(controller.string.startsWith(QStringLiteral("<html><head>")));
    EXPECT_TRUE(controller.string.endsWith(
        QStringLiteral("<body><div class=\"read-only-component\" style=\"width: 100%;\">Hello</div></body></html>")))
        << controller.string.right(120).toStdString();
    // One stylesheet of our own, no site build's addresses, no scripts of ours.
    EXPECT_TRUE(controller.string.contains(QStringLiteral("<style type=\"text/css\">")));
    EXPECT_FALSE(controller.string.contains(QStringLiteral("<script")));
    EXPECT_FALSE(controller.string.contains(QStringLiteral("{MainColor}")));
    EXPECT_EQ(controller.baseUrl(), QUrl(serverUrl()));
}

TEST_F(WebviewControllerTest, ABaseAddressOnlyForAValidSite)
{
    storeSite(QStringLiteral("not a site"));
    WebviewController controller(QStringLiteral("Hello"));
    EXPECT_TRUE(controller.baseUrl().isEmpty());
}

// Mail and telephone links are told by their scheme, never by a word in the address; inside a
// fragment only a click on the site's own pages opens, another web page goes to the browser, no
// other scheme goes anywhere, and nothing the page does by itself leaves it.
TEST_F(WebviewControllerTest, AFragmentOpensOnlyTheSitesPagesOnAClickAndMailAndTelephoneOnTheDesktop)
{
    using Cause = platform::NavigationRule::Cause;
    using Answer = platform::NavigationRule::Answer;
    const QString own = serverUrl() + QStringLiteral("/servicedesk/customer/portals");
    const struct Case {
        QString address;
        Cause cause;
        Answer answer;
    } cases[] = {
        {u"mailto:help@example.com"_s, Cause::Click, Answer::Desktop},
        {u"MAILTO:help@example.com"_s, Cause::Click, Answer::Desktop},
        {u"tel:+15551234"_s, Cause::Click, Answer::Desktop},
        {own, Cause::Click, Answer::Here},
        // Another host's page is the browser's, without the session.
        {u"https://example.com/hotel/rooms"_s, Cause::Click, Answer::Desktop},
        {u"https://example.com/?to=mailto:x@example.com"_s, Cause::Click, Answer::Desktop},
        {u"/servicedesk/customer/hotel"_s, Cause::Click, Answer::Nowhere},   // no scheme
        {QString(), Cause::Click, Answer::Nowhere},
        {u"mailto:help@example.com"_s, Cause::PageMade, Answer::Nowhere},   // not a link the user followed
        {u"someapp:open?doc=1"_s, Cause::Click, Answer::Nowhere},
        {u"someapp:open?doc=1"_s, Cause::PageMade, Answer::Nowhere},
        {u"file:///etc/passwd"_s, Cause::Click, Answer::Nowhere},
        {u"javascript:alert(1)"_s, Cause::Click, Answer::Nowhere},
        {u"data:text/html,<p>x</p>"_s, Cause::Click, Answer::Nowhere},
        // A refresh of the fragment goes nowhere, not even to the site.
        {u"http://example.com/"_s, Cause::PageMade, Answer::Nowhere},
        {own, Cause::PageMade, Answer::Nowhere},
        {u"about:blank"_s, Cause::App, Answer::Here},   // the engine's own load of the fragment
    };
    for (const Case &c : cases) {
        WebviewController controller(QStringLiteral("x"));
        platform::NavigationRule rule = controller.navigationRule();
        SCOPED_TRACE(c.address.toStdString());
        EXPECT_EQ(rule.page(), platform::NavigationRule::Page::Fragment);
        EXPECT_STREQ(platform::NavigationRule::name(rule.decide(c.cause, QUrl(c.address))),
                     platform::NavigationRule::name(c.answer));
    }
}

class WebviewControllerUiTest : public WebviewControllerTest {
protected:
    void SetUp() override
    {
        prepareHeadlessWebEngine();
        WebviewControllerTest::SetUp();
    }

    static QVariant evaluate(platform::WebView *web, const QString &script)
    {
        const QVariant result = webpagedriver::evaluate(web, script);
        EXPECT_TRUE(result.isValid()) << "the page did not run the script";
        return result;
    }
};

// The fragment loads as the signed-in user, asks no other host for anything, its own script
// does not run, and a mail link is handed to the desktop while the page stays.
TEST_F(WebviewControllerUiTest, ShowsTheFragmentWithTheSessionAndScriptsOff)
{
    const std::string session = site.createSession("jane");
    QNetworkCookie cookie(testsite::FakeSite::kSessionCookie, QByteArray::fromStdString(session));
    cookie.setDomain(QUrl(serverUrl()).host());
    cookie.setPath(QStringLiteral("/"));
    cookie.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(1));
    CookieStore().saveCookies({cookie});

    testsite::FakeSite &other = cloudSite();
    const QString fragment = QStringLiteral(
        "<p id=\"text\">Hello from the field</p>"
        "<img id=\"pic\" src=\"/fragment/picture.png\" width=\"20\" height=\"20\">"
        "<img id=\"elsewhere\" src=\"%1/pixel.png?who=viewer\" width=\"20\" height=\"20\">"
        "<p><a id=\"mail\" href=\"mailto:help@example.com\" style=\"display:inline-block;padding:10px\">Write to us</a></p>"
        "<script>document.body.setAttribute('data-ran', 'yes');"
        "var i = new Image(); i.src = '/fragment/script-ran';</script>").arg(cloudUrl());
    WebviewController controller(fragment);
    QWidget *view = controller.view();
    view->resize(390, 600);
    view->show();
    QPointer<platform::WebView> web = controller.wkWebView;
    ASSERT_TRUE(web && web->isAvailable()) << (web ? web->failure().toStdString() : std::string());
    EXPECT_FALSE(web->isJavaScriptEnabled());

    bool finished = false;
    QObject::connect(web, &platform::WebView::navigationFinished, view, [&](const QUrl &, bool) { finished = true; });
    ASSERT_TRUE(waitUntil([&] { return controller.isLoadStarted(); })) << "the cookie store never confirmed";
    ASSERT_TRUE(waitUntil([&] { return finished && !site.requestsTo("/fragment/picture.png").empty(); }))
        << "the fragment's picture was never asked for";

    const std::vector<testsite::RecordedRequest> pictures = site.requestsTo("/fragment/picture.png");
    EXPECT_EQ(site.sessionUser(pictures.front()), "jane") << "the picture was asked for without the session";
    EXPECT_TRUE(other.requests().empty()) << "another host heard that the field was shown";
    EXPECT_EQ(controller.progressView->value(), controller.progressView->maximum());

    EXPECT_EQ(evaluate(web, QStringLiteral("document.getElementById('text').textContent")).toString(),
              QStringLiteral("Hello from the field"));
    EXPECT_NE(evaluate(web, QStringLiteral("String(document.body.getAttribute('data-ran'))")).toString(),
              QStringLiteral("yes"))
        << "the fragment's script ran";
    EXPECT_TRUE(site.requestsTo("/fragment/script-ran").empty()) << "the fragment's script ran";
    const QString picture = componentPicture(QStringLiteral("WebviewController"));
    QDir().mkpath(QFileInfo(picture).absolutePath());
    view->grab().save(picture);

    // A click on the mail link, where the user sees it.
    webpagedriver::click(web, u"document.getElementById('mail')"_s);
    EXPECT_TRUE(waitUntil([&] { return !handedToDesktop.isEmpty(); }, 10000)) << "the mail link went nowhere";
    ASSERT_EQ(handedToDesktop.size(), 1);
    EXPECT_EQ(handedToDesktop.first(), QUrl(QStringLiteral("mailto:help@example.com")));
    EXPECT_EQ(evaluate(web, QStringLiteral("document.getElementById('text').textContent")).toString(),
              QStringLiteral("Hello from the field"))
        << "the page did not stay";
}

// The web engine hands a link of a scheme it does not know to the desktop, which would start
// whatever program claims the scheme: a click on such a link starts nothing, while a mail
// link clicked after it still reaches the desktop.
TEST_F(WebviewControllerUiTest, ALinkOfAnotherSchemeStartsNothing)
{
    SchemeHandler handler;
    QDesktopServices::setUrlHandler(QStringLiteral("someapp"), &handler, "open");
    const QString fragment = QStringLiteral(
        "<p id=\"text\">Open the document</p>"
        "<p><a id=\"app\" href=\"someapp:open?doc=1\" style=\"display:inline-block;padding:10px\">In the app</a></p>"
        "<p><a id=\"mail\" href=\"mailto:help@example.com\" style=\"display:inline-block;padding:10px\">Write to us</a></p>");
    WebviewController controller(fragment);
    QWidget *view = controller.view();
    view->resize(390, 600);
    view->show();
    QPointer<platform::WebView> web = controller.wkWebView;
    ASSERT_TRUE(web && web->isAvailable()) << (web ? web->failure().toStdString() : std::string());
    bool finished = false;
    QObject::connect(web, &platform::WebView::navigationFinished, view, [&](const QUrl &, bool) { finished = true; });
    ASSERT_TRUE(waitUntil([&] { return finished; })) << "the fragment never loaded";

    const auto click = [&](const char *id) {
        webpagedriver::click(web, u"document.getElementById('%1')"_s.arg(QString::fromLatin1(id)));
    };
    click("app");
    click("mail");
    EXPECT_TRUE(waitUntil([&] { return !handedToDesktop.isEmpty(); }, 10000)) << "the mail link went nowhere";
    QDesktopServices::unsetUrlHandler(QStringLiteral("someapp"));
    EXPECT_TRUE(handler.opened.isEmpty()) << "the desktop was handed " << handler.opened.value(0).toString().toStdString();
    EXPECT_EQ(handedToDesktop, QList<QUrl>{QUrl(QStringLiteral("mailto:help@example.com"))});
    EXPECT_EQ(evaluate(web, QStringLiteral("document.getElementById('text').textContent")).toString(),
              QStringLiteral("Open the document"))
        << "the page did not stay";
}

} // namespace

#include "WebviewControllerUiTest.moc"
