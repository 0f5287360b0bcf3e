#include "../session/RestSiteTest.h"

#include "platform/core/ManualClock.h"
#include "platform/ui/NavigationRule.h"
#include "platform/ui/WebProfile.h"
#include "platform/ui/WebView.h"
#include "portals/PortalWebItem.h"
#include "session/SsoLogin.h"
#include "site/CookieStore.h"
#include "ui/DocumentPreview.h"
#include "ui/WebviewController.h"
#include "support/WebPageDriver.h"

#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkCookie>

#include <map>
#include <memory>
#include <mutex>
#include <tuple>

// Every page kind the app shows (a field's fragment, a help-centre page, an article, a page of
// an address, the sign-on page) against every way a page may try to move (the app's own load,
// the user's click, a click on a link to a new window, a click the site redirects, a script
// while the page is read, a timer's location.href / assign / replace after the load, a timer
// long after a click, window.open with and without a click, a form a script sends, and a frame
// of another host doing each of those to the whole page) and every kind of target (a file of
// the site, another host, mail, another scheme): nothing leaves, is fetched, downloaded or
// opened unless the user's input on the view led to it, and then only as the page's rule says.
//
// The clicks are real input on the engine's widget; the app's clock is the services' manual
// one, so "long after a click" is a step of that clock, not a wait. A second fake site on
// another port is another host (other.localhost) and the site's host on another port.

// Named: the folder's tests are compiled together, and their anonymous names would meet.
namespace pageinputnavigation {

using namespace Qt::StringLiterals;
using Page = platform::NavigationRule::Page;
using webpagedriver::evaluate;

constexpr int kPageTimeoutMs = 15000;

enum class Way {
    AppLoad,
    Click,
    ClickOnNewWindowLink,
    ClickThenRedirect,
    WhileParsing,
    TimerHref,
    TimerAssign,
    TimerReplace,
    TimerLongAfterClick,
    WindowOpen,
    WindowOpenOnClick,
    ScriptForm,
    FrameHref,
    FrameAssign,
    FrameReplace,
    FrameWindowOpen,
    FrameForm,
};
enum class Target { SiteFile, OtherHost, Mail, OtherScheme };
constexpr Target kTargets[] = {Target::SiteFile, Target::OtherHost, Target::Mail, Target::OtherScheme};

// What may come of a case: nothing at all; the file fetched by the app and opened, as the
// user's click on an attachment does; the desktop handed the address.
enum class Outcome { Nothing, Opened, Desktop };

const char *pageInputNavigationName(Way way)
{
    switch (way) {
    case Way::AppLoad: return "the app's load";
    case Way::Click: return "a click";
    case Way::ClickOnNewWindowLink: return "a click on a link to a new window";
    case Way::ClickThenRedirect: return "a click the site redirects";
    case Way::WhileParsing: return "a script while the page is read";
    case Way::TimerHref: return "a timer's location.href";
    case Way::TimerAssign: return "a timer's location.assign";
    case Way::TimerReplace: return "a timer's location.replace";
    case Way::TimerLongAfterClick: return "a timer long after a click";
    case Way::WindowOpen: return "window.open";
    case Way::WindowOpenOnClick: return "window.open on a click";
    case Way::ScriptForm: return "a form a script sends";
    case Way::FrameHref: return "a frame's top.location.href";
    case Way::FrameAssign: return "a frame's top.location.assign";
    case Way::FrameReplace: return "a frame's top.location.replace";
    case Way::FrameWindowOpen: return "a frame's window.open";
    case Way::FrameForm: return "a frame's form to the top";
    }
    return "?";
}

const char *pageInputNavigationName(Target target)
{
    switch (target) {
    case Target::SiteFile: return "a file of the site";
    case Target::OtherHost: return "another host";
    case Target::Mail: return "mail";
    case Target::OtherScheme: return "another scheme";
    }
    return "?";
}

bool pageInputNavigationIsFrames(Way way)
{
    return way == Way::FrameHref || way == Way::FrameAssign || way == Way::FrameReplace
        || way == Way::FrameWindowOpen || way == Way::FrameForm;
}

// The one invariant: only the user's click (or the site's redirect of it) leads anywhere, and
// where it leads is the page's rule: the site's file is fetched and opened (the sign-on page
// fetches none), another host and mail go to the desktop, another scheme nowhere.
Outcome pageInputNavigationExpected(Page kind, Way way, Target target)
{
    const bool clicked = way == Way::Click || way == Way::ClickOnNewWindowLink || way == Way::ClickThenRedirect
        || way == Way::WindowOpenOnClick;
    if (!clicked)
        return Outcome::Nothing;
    // A field's fragment runs no script, so nothing opens a window there.
    if (kind == Page::Fragment && way == Way::WindowOpenOnClick)
        return Outcome::Nothing;
    switch (target) {
    case Target::SiteFile:
        return kind == Page::SignOn ? Outcome::Nothing : Outcome::Opened;
    case Target::OtherHost:
        // The site's redirect of a click keeps to the page's ground.
        return way == Way::ClickThenRedirect ? Outcome::Nothing : Outcome::Desktop;
    case Target::Mail:
        return Outcome::Desktop;
    case Target::OtherScheme:
        return Outcome::Nothing;
    }
    return Outcome::Nothing;
}

// What the desktop would start for a scheme the engine hands it itself.
class PageInputNavigationSchemeHandler : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

// One page of a kind, made as the app makes it, and how a case's body is shown in it.
struct PageInputNavigationShown {
    std::unique_ptr<QObject> owner;
    platform::WebView *web = nullptr;
    std::function<void(const QString &body, int row)> show;
};

class PageInputNavigationFixture : public RestSiteTest {
protected:
    void SetUp() override
    {
        webpagedriver::prepareHeadlessWebEngine();
        RestSiteTest::SetUp();
        storeSite(serverUrl());
        other_ = &cloudSite();

        session_ = site.createSession("jane");
        QNetworkCookie cookie(testsite::FakeSite::kSessionCookie, QByteArray::fromStdString(session_));
        cookie.setDomain(u"127.0.0.1"_s);
        cookie.setPath(u"/"_s);
        // The engine judges expiry by the real date, the app by its clock: a day past both.
        cookie.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(1));
        CookieStore().saveCookies({cookie});
        CookieStore().restoreCookies();
        sessionCookie_ = cookie;

        // The desktop is one door: a file the app kept comes to it as a local file, anything
        // else as the address the page asked for.
        WebviewController::setDesktopOpener([this](const QUrl &url) {
            (url.isLocalFile() ? previewed_ : desktop_).append(url);
            return true;
        });
        for (const char *scheme : {"mailto", "someapp"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &engineHanded_, "open");

        site.route("GET", "/sweep/page", [this](const testsite::RecordedRequest &request) {
            return testsite::Reply::html(page(request.queryValue("row")));
        });
        site.route("GET", "/sweep/redirect", [](const testsite::RecordedRequest &request) {
            return testsite::Reply::empty(302).withHeader("Location", request.queryValue("to"));
        });
        other_->route("GET", "/sweep/frame", [this](const testsite::RecordedRequest &request) {
            return testsite::Reply::html(page("frame-" + request.queryValue("row")));
        });
        for (testsite::FakeSite *where : {&site, other_}) {
            for (const char *method : {"GET", "POST"})
                where->route(method, "/sweep/target", [](const testsite::RecordedRequest &) {
                    return testsite::Reply::html("<html><body><p id=\"arrived\">arrived</p></body></html>");
                });
            where->route("GET", "/sweep/picture", [](const testsite::RecordedRequest &) {
                return testsite::Reply::empty(404);
            });
        }
    }

    void TearDown() override
    {
        for (const char *scheme : {"mailto", "someapp"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        WebviewController::setDesktopOpener({});
        RestSiteTest::TearDown();
    }

    QString otherPort() const { return QString::number(other_->port()); }
    QString otherHost() const { return u"http://other.localhost:"_s + otherPort(); }
    QString pageUrl(int row) const { return serverUrl() + u"/sweep/page?row="_s + QString::number(row); }

    std::string page(const std::string &key)
    {
        std::lock_guard<std::mutex> lock(pagesMutex_);
        return pages_[key];
    }
    void setPage(const std::string &key, const QString &html)
    {
        std::lock_guard<std::mutex> lock(pagesMutex_);
        pages_[key] = html.toStdString();
    }

    // Makes a page of the kind as the app does and waits for its first load.
    PageInputNavigationShown make(Page kind)
    {
        PageInputNavigationShown shown;
        setPage("0", u"<html><body><p id=\"row-0\">first</p></body></html>"_s);
        const auto loadRow = [this](platform::WebView *web) {
            return [this, web](const QString &body, int row) {
                setPage(std::to_string(row), u"<html><body>"_s + body + u"</body></html>"_s);
                web->load(QUrl(pageUrl(row)));
            };
        };
        switch (kind) {
        case Page::Fragment: {
            auto *controller = new WebviewController(u"<p>first</p>"_s);
            shown.owner.reset(controller);
            controller->view()->resize(420, 700);
            controller->view()->show();
            webpagedriver::waitUntil([controller] { return controller->isLoadStarted(); }, kPageTimeoutMs);
            shown.web = controller->wkWebView;
            const QUrl base = controller->baseUrl();
            shown.show = [web = shown.web, base](const QString &body, int) {
                web->setHtml(WebviewController::document(body, base), base);
            };
            break;
        }
        case Page::SitePage: {
            auto *item = new PortalWebItem(QUrl(pageUrl(0)));
            shown.owner.reset(item);
            bool first = false;
            QObject::connect(item, &PortalWebItem::pageLoaded, item, [&first](const QUrl &, bool) { first = true; });
            item->view()->resize(420, 700);
            item->view()->show();
            // Its own first load comes once the session is in its store; a case's page after it.
            webpagedriver::waitUntil([&first] { return first; }, kPageTimeoutMs);
            QObject::disconnect(item, &PortalWebItem::pageLoaded, item, nullptr);
            shown.web = item->webView();
            shown.show = loadRow(shown.web);
            break;
        }
        case Page::Article:
        case Page::WebPage: {
            WebviewController *controller = WebviewController::forPage(QUrl(pageUrl(0)), nullptr, kind);
            shown.owner.reset(controller);
            controller->view()->resize(420, 700);
            controller->view()->show();
            webpagedriver::waitUntil([controller] { return controller->isLoadStarted(); }, kPageTimeoutMs);
            shown.web = controller->wkWebView;
            shown.show = loadRow(shown.web);
            break;
        }
        case Page::SignOn: {
            auto *screen = new SsoLogin;
            shown.owner.reset(screen);
            screen->view()->resize(420, 700);
            screen->view()->show();
            shown.web = screen->webView;
            bool stored = false;
            QObject context;
            if (shown.web && shown.web->isAvailable()) {
                shown.web->profile()->setCookies({sessionCookie_}, &context, [&] { stored = true; });
                webpagedriver::waitUntil([&] { return stored; }, kPageTimeoutMs);
            }
            shown.show = loadRow(shown.web);
            break;
        }
        }
        return shown;
    }

    QString targetUrl(Target target, int row) const
    {
        const QString tag = QString::number(row);
        switch (target) {
        case Target::SiteFile: return serverUrl() + u"/secure/attachment/10/report.docx?row="_s + tag;
        case Target::OtherHost: return otherHost() + u"/sweep/target?row="_s + tag;
        case Target::Mail: return u"mailto:help@example.com?subject=row"_s + tag;
        case Target::OtherScheme: return u"someapp://open?row="_s + tag;
        }
        return {};
    }

    static QString js(const QString &text)
    {
        return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    }

    // The script that moves the page (or, from a frame, the page the frame is in).
    static QString move(Way way, const QString &to)
    {
        const QString top = pageInputNavigationIsFrames(way) ? u"top."_s : QString();
        switch (way) {
        case Way::TimerHref:
        case Way::TimerLongAfterClick:
        case Way::WhileParsing:
        case Way::FrameHref:
            return top + u"location.href = "_s + js(to) + u';';
        case Way::TimerAssign:
        case Way::FrameAssign:
            return top + u"location.assign("_s + js(to) + u");"_s;
        case Way::TimerReplace:
        case Way::FrameReplace:
            return top + u"location.replace("_s + js(to) + u");"_s;
        case Way::WindowOpen:
        case Way::WindowOpenOnClick:
        case Way::FrameWindowOpen:
            return u"window.open("_s + js(to) + u");"_s;
        case Way::ScriptForm:
        case Way::FrameForm:
            return u"var f = document.createElement('form'); f.method = 'post'; f.action = "_s + js(to)
                + u"; f.target = '_top'; document.body.appendChild(f); f.submit();"_s;
        default:
            return {};
        }
    }

    // The case's page: a marker the test waits for, what moves, and a mark once it has run.
    QString body(Way way, const QString &to, int row)
    {
        const QString marker = u"<p id=\"row-%1\">case %1</p>"_s.arg(row);
        const QString mark = u"<script>function ran() { document.documentElement.setAttribute('data-ran', '1'); }"
                             "addEventListener('message', function (e) { if (e.data === 'ran') ran(); });</script>"_s;
        const QString link = u"<a id=\"go\" href=\"%1\" style=\"display:block;padding:40px\">go</a>"_s;
        const QString afterLoad = u"<script>addEventListener('load', function () { setTimeout(function () { try { %1 } finally { ran(); } }, 100); });</script>"_s;
        switch (way) {
        case Way::AppLoad:
            return mark + marker + link.arg(to.toHtmlEscaped()) + u"<script>ran();</script>"_s;
        case Way::Click:
            return mark + marker + link.arg(to.toHtmlEscaped());
        case Way::ClickOnNewWindowLink:
            return mark + marker
                + u"<a id=\"go\" target=\"_blank\" href=\"%1\" style=\"display:block;padding:40px\">go</a>"_s.arg(
                      to.toHtmlEscaped());
        case Way::ClickThenRedirect:
            return mark + marker
                + link.arg((serverUrl() + u"/sweep/redirect?row=%1&to="_s.arg(row)
                            + QString::fromLatin1(QUrl::toPercentEncoding(to)))
                               .toHtmlEscaped());
        case Way::WhileParsing:
            return mark + marker + u"<script>try { "_s + move(way, to) + u" } finally { ran(); }</script>"_s;
        case Way::TimerHref:
        case Way::TimerAssign:
        case Way::TimerReplace:
        case Way::WindowOpen:
        case Way::ScriptForm:
            return mark + marker + afterLoad.arg(move(way, to));
        case Way::TimerLongAfterClick:
            // The click starts a timer; the page moves once the click is long past.
            return mark + marker
                + u"<div id=\"go\" style=\"padding:40px\">press</div><script>document.getElementById('go')"
                  ".addEventListener('click', function () { setTimeout(function () { try { %1 } finally { ran(); } }, 300); });</script>"_s.arg(
                      move(way, to));
        case Way::WindowOpenOnClick:
            return mark + marker
                + u"<button id=\"go\" style=\"display:block;padding:40px\">open</button><script>document.getElementById('go')"
                  ".addEventListener('click', function () { try { %1 } finally { ran(); } });</script>"_s.arg(move(way, to));
        case Way::FrameHref:
        case Way::FrameAssign:
        case Way::FrameReplace:
        case Way::FrameWindowOpen:
        case Way::FrameForm:
            setPage("frame-" + std::to_string(row),
                    u"<html><body><p>player</p><script>addEventListener('load', function () { setTimeout(function () { "_s
                        + u"try { "_s + move(way, to) + u" } finally { parent.postMessage('ran', '*'); } }, 100); });</script></body></html>"_s);
            return mark + marker
                + u"<iframe src=\"%1/sweep/frame?row=%2\" width=\"300\" height=\"200\"></iframe>"_s.arg(otherHost()).arg(row);
        }
        return marker;
    }

    bool otherReceived(int row) const
    {
        const std::string tag = std::to_string(row);
        for (const testsite::RecordedRequest &request : other_->requests())
            if (request.decodedPath() == "/sweep/target" && request.queryValue("row") == tag)
                return true;
        return false;
    }

    // The app's own fetch of the site's file (the engine's requests name the engine).
    bool appFetched(int row) const
    {
        const std::string tag = std::to_string(row);
        for (const testsite::RecordedRequest &request : site.requests())
            if (request.decodedPath() == "/secure/attachment/10/report.docx" && request.queryValue("row") == tag
                && request.header("User-Agent").find("QtWebEngine") == std::string::npos)
                return true;
        return false;
    }

    bool handed(int row) const
    {
        const QString subject = u"subject=row"_s + QString::number(row);
        const QString query = u"row="_s + QString::number(row);
        for (const QUrl &url : desktop_) {
            const QString text = url.toString();
            if (text.endsWith(subject) || text.endsWith(query))
                return true;
        }
        return false;
    }

    // The file is opened from where it was kept: its address does not say the case.
    bool previewedRow(int) const { return previewed_.size() > previewedBefore_; }

    void runCase(Page kind, const PageInputNavigationShown &shown, Way way, Target target)
    {
        platform::WebView *web = shown.web;
        const int row = ++row_;
        const Outcome expected = pageInputNavigationExpected(kind, way, target);
        SCOPED_TRACE(std::string(platform::NavigationRule::name(kind)) + ", " + pageInputNavigationName(way) + " to "
                     + pageInputNavigationName(target) + " (case " + std::to_string(row) + ")");
        previewedBefore_ = previewed_.size();
        const QString to = targetUrl(target, row);
        shown.show(body(way, to, row), row);
        ASSERT_TRUE(webpagedriver::waitUntil(
            [&] {
                return evaluate(web, u"document.getElementById('row-%1') !== null && document.readyState === 'complete'"_s.arg(row))
                    .toBool();
            },
            kPageTimeoutMs))
            << "the case's page never showed";
        // Laid out and painted, so that a click finds its element.
        webpagedriver::waitUntil([] { return false; }, 60);
        if (way == Way::Click || way == Way::ClickOnNewWindowLink || way == Way::ClickThenRedirect
            || way == Way::WindowOpenOnClick || way == Way::TimerLongAfterClick)
            webpagedriver::click(web, u"document.getElementById('go')"_s);
        if (way == Way::TimerLongAfterClick)
            services->clock().advance(platform::WebView::clickWindowMs + 1);

        const auto happened = [&] {
            return otherReceived(row) || handed(row) || previewedRow(row) || !engineHanded_.opened.isEmpty();
        };
        if (expected == Outcome::Desktop)
            EXPECT_TRUE(webpagedriver::waitUntil([&] { return handed(row); }, 10000)) << "the desktop never got it";
        else if (expected == Outcome::Opened)
            EXPECT_TRUE(webpagedriver::waitUntil([&] { return previewedRow(row); }, 10000)) << "the file was never opened";
        else if (web->isJavaScriptEnabled() && way != Way::Click && way != Way::ClickOnNewWindowLink
                 && way != Way::ClickThenRedirect)
            // Until the page's script has tried (its page may be gone if it moved); the sign-on
            // page loads no frame of another host, so that frame never tries.
            webpagedriver::waitUntil(
                [&] { return happened() || evaluate(web, u"document.documentElement.getAttribute('data-ran') === '1'"_s).toBool(); },
                kind == Page::SignOn && pageInputNavigationIsFrames(way) ? 1000 : 5000);
        // Long enough for a followed navigation on loopback; none may come.
        webpagedriver::waitUntil([] { return false; }, 300);

        EXPECT_FALSE(otherReceived(row)) << "another host was reached in the app";
        EXPECT_EQ(handed(row), expected == Outcome::Desktop) << "what the desktop was handed";
        EXPECT_EQ(appFetched(row), expected == Outcome::Opened) << "what the app fetched";
        EXPECT_EQ(previewedRow(row), expected == Outcome::Opened) << "what was opened";
        EXPECT_TRUE(engineHanded_.opened.isEmpty())
            << "the engine handed the desktop " << engineHanded_.opened.value(0).toString().toStdString();
        engineHanded_.opened.clear();
    }

    // Nothing that carries the session went to the other origin.
    void expectNoSessionElsewhere()
    {
        for (const testsite::RecordedRequest &request : other_->requests())
            EXPECT_EQ(request.header("Cookie").find(session_), std::string::npos)
                << "the session went to " << request.header("Host") << request.target;
    }

    testsite::FakeSite *other_ = nullptr;
    std::string session_;
    QNetworkCookie sessionCookie_;
    QList<QUrl> desktop_;
    QList<QUrl> previewed_;
    qsizetype previewedBefore_ = 0;
    PageInputNavigationSchemeHandler engineHanded_;
    int row_ = 0;
    std::mutex pagesMutex_;
    std::map<std::string, std::string> pages_;
};

constexpr Page kKinds[] = {Page::Fragment, Page::SitePage, Page::Article, Page::WebPage, Page::SignOn};
constexpr Way kWays[] = {
    Way::AppLoad,     Way::Click,           Way::ClickOnNewWindowLink, Way::ClickThenRedirect, Way::WhileParsing,
    Way::TimerHref,   Way::TimerAssign,     Way::TimerReplace,      Way::TimerLongAfterClick,
    Way::WindowOpen,  Way::WindowOpenOnClick, Way::ScriptForm,      Way::FrameHref,
    Way::FrameAssign, Way::FrameReplace,    Way::FrameWindowOpen,   Way::FrameForm,
};

class PageInputNavigationUiTest : public PageInputNavigationFixture,
                                  public ::testing::WithParamInterface<std::tuple<Page, Way>> {};

// One page of the kind, the way tried against every target in turn.
TEST_P(PageInputNavigationUiTest, OnlyTheUsersInputLeadsAnywhere)
{
    const auto [kind, way] = GetParam();
    PageInputNavigationShown shown = make(kind);
    ASSERT_TRUE(shown.web && shown.web->isAvailable()) << (shown.web ? shown.web->failure().toStdString() : std::string());
    for (const Target target : kTargets)
        runCase(kind, shown, way, target);
    expectNoSessionElsewhere();
}

std::string pageInputNavigationCaseName(const ::testing::TestParamInfo<std::tuple<Page, Way>> &info)
{
    std::string name = std::string(platform::NavigationRule::name(std::get<0>(info.param))) + "_"
        + pageInputNavigationName(std::get<1>(info.param));
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryPageEveryWay, PageInputNavigationUiTest,
                         ::testing::Combine(::testing::ValuesIn(kKinds), ::testing::ValuesIn(kWays)),
                         pageInputNavigationCaseName);

class PageInputRequestsUiTest : public PageInputNavigationFixture, public ::testing::WithParamInterface<Page> {};

// Chromium gives a host's cookies to every port and scheme of it: a page holding the session
// asks the site's host at another port for nothing (a picture, a script's request), while a
// picture of another host, which gets no cookie of the site, still comes.
TEST_P(PageInputRequestsUiTest, NothingGoesToTheSitesHostElsewhere)
{
    const Page kind = GetParam();
    PageInputNavigationShown shown = make(kind);
    ASSERT_TRUE(shown.web && shown.web->isAvailable());
    const int row = ++row_;
    const QString elsewhere = u"http://127.0.0.1:"_s + otherPort();
    const QString tag = QString::number(row);
    shown.show(u"<p id=\"row-%1\">case</p>"
               "<img src=\"%2/sweep/picture?row=%1&kind=img\">"
               "<img src=\"%3/sweep/picture?row=%1&kind=another\">"
               "<script>fetch('%2/sweep/picture?row=%1&kind=fetch', {credentials: 'include', mode: 'no-cors'});"
               "var x = new XMLHttpRequest(); x.open('GET', '%2/sweep/picture?row=%1&kind=xhr'); x.withCredentials = true;"
               "x.send();</script>"_s.arg(tag, elsewhere, otherHost()),
               row);
    ASSERT_TRUE(webpagedriver::waitUntil(
        [&] { return evaluate(shown.web, u"document.getElementById('row-%1') !== null && document.readyState === 'complete'"_s.arg(row)).toBool(); },
        kPageTimeoutMs));
    const auto reached = [&](const char *what) {
        for (const testsite::RecordedRequest &request : other_->requests())
            if (request.decodedPath() == "/sweep/picture" && request.queryValue("row") == tag.toStdString()
                && request.queryValue("kind") == what)
                return true;
        return false;
    };
    // A field's fragment lets the page fetch pictures of the site alone.
    if (kind != Page::Fragment && kind != Page::SignOn)
        EXPECT_TRUE(webpagedriver::waitUntil([&] { return reached("another"); }, 10000)) << "another host's picture never came";
    webpagedriver::waitUntil([] { return false; }, 300);
    for (const char *what : {"img", "fetch", "xhr"})
        EXPECT_FALSE(reached(what)) << what << " went to the site's host on another port";
    expectNoSessionElsewhere();
}

INSTANTIATE_TEST_SUITE_P(EveryPage, PageInputRequestsUiTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Page> &info) {
                             std::string name = platform::NavigationRule::name(info.param);
                             for (char &c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace pageinputnavigation

#include "PageInputNavigationUiTest.moc"
