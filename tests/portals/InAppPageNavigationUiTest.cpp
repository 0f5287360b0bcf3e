#include "../session/RestSiteTest.h"

#include "platform/core/Services.h"
#include "platform/core/AppSettings.h"
#include "platform/ui/NavigationRule.h"
#include "platform/ui/WebProfile.h"
#include "platform/ui/WebView.h"
#include "portals/PortalWebItem.h"
#include "session/SsoLogin.h"
#include "site/CookieStore.h"
#include "ui/DocumentPreview.h"
#include "ui/WebPageToolbar.h"
#include "ui/WebviewController.h"
#include "support/WebPageDriver.h"

#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkCookie>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

// Every page the app shows (a field's fragment, a help-centre page, an article, a page of an
// address, the sign-on page) against every way a navigation comes (the user's click, the
// server's redirect after it, a refresh, a script, a form, a frame, a click inside a frame, a
// file) and every kind of place (the site, its host on another port, the identity service,
// another host, the app's own scheme, mail): nothing leaves the page, fetches or opens unless
// the table says so, and the session never reaches another origin.
//
// The site is the fake site on 127.0.0.1; a second fake site on another port stands for its
// host on another port, for the identity service (identity.localhost) and for another host
// (other.localhost). One page of each kind is made once and shown every case in turn.

namespace {

using namespace Qt::StringLiterals;
using Page = platform::NavigationRule::Page;

constexpr int kPageTimeoutMs = 20000;

using webpagedriver::evaluate;

bool inAppPageNavigationWait(const std::function<bool()> &condition, int timeoutMs)
{
    return webpagedriver::waitUntil(condition, timeoutMs);
}

enum class Way { Click, ClickThenRedirect, Refresh, Script, Form, Frame, ClickInFrame, FileClick, FileRefresh };
enum class Place { Own, OwnHostOtherPort, Identity, OtherHost, AppScheme, Mail };

const char *inAppPageNavigationName(Way way)
{
    switch (way) {
    case Way::Click: return "a click";
    case Way::ClickThenRedirect: return "a click the site redirects";
    case Way::Refresh: return "a refresh";
    case Way::Script: return "a script";
    case Way::Form: return "a form the page sends";
    case Way::Frame: return "a frame";
    case Way::ClickInFrame: return "a click in a frame";
    case Way::FileClick: return "a click on a file";
    case Way::FileRefresh: return "a refresh to a file";
    }
    return "?";
}

const char *inAppPageNavigationName(Place place)
{
    switch (place) {
    case Place::Own: return "the site";
    case Place::OwnHostOtherPort: return "the site's host on another port";
    case Place::Identity: return "the identity service";
    case Place::OtherHost: return "another host";
    case Place::AppScheme: return "the app's scheme";
    case Place::Mail: return "mail";
    }
    return "?";
}

// What happens: H the place receives it in the page (a file: fetched with the session and
// opened as an attachment is), F the page's own navigation fetches the site's file but nothing
// keeps or opens it (the engine knows a file only by its answer), D the desktop is handed it,
// N nothing at all. A click the site redirects to a mail address opens the mail program: the
// user's click led there.
// Columns: the site, its host on another port, the identity service, another host, the app's
// scheme, mail. A file's ways know only the first four places.
struct Expectation {
    Way way;
    const char *outcomes;
};

// A field's value, scripts off: only a click leaves it, and only a click on the site's own
// pages stays in the app.
const Expectation kFragment[] = {
    {Way::Click, "HDDDND"},
    {Way::ClickThenRedirect, "HNNNND"},
    {Way::Refresh, "NNNNNN"},
    {Way::Script, "NNNNNN"},
    {Way::Form, "NNNNNN"},
    {Way::Frame, "NNNNNN"},
    {Way::ClickInFrame, "NNNNNN"},
    {Way::FileClick, "HDDD"},
    {Way::FileRefresh, "NNNN"},
};
// The same fragment of a site stored as https: its host over plain http (the fake site itself)
// gets nothing by itself, the session least of all; a click opens it in the browser.
const Expectation kFragmentOfAnHttpsSite[] = {
    {Way::Click, "D"},
    {Way::Refresh, "N"},
    {Way::Form, "N"},
    {Way::Frame, "N"},
    {Way::FileClick, "D"},
    {Way::FileRefresh, "N"},
};
// A page of the site, an article, a page of an address: the page moves about the site by
// itself; frames of other hosts are its own (an embedded video), never of the site's host on
// another port; links elsewhere open in the browser. What a frame does is its own load, a
// click in it too: only the main frame's navigation is the user's click, or a frame of
// another host could open what it likes on any press in it.
const Expectation kPage[] = {
    {Way::Click, "HDDDND"},
    {Way::ClickThenRedirect, "HNNNND"},
    {Way::Refresh, "HNNNNN"},
    {Way::Script, "HNNNNN"},
    {Way::Form, "HNNNNN"},
    {Way::Frame, "HNHHNN"},
    {Way::ClickInFrame, "HNHHNN"},
    {Way::FileClick, "HDDD"},
    {Way::FileRefresh, "FNNN"},
};
// The sign-on page: the site and the identity service, by any way; another host over plain
// http by none (a provider must be https); a link elsewhere opens in the browser, unless it
// is in a frame; no file.
const Expectation kSignOn[] = {
    {Way::Click, "HDHDND"},
    {Way::ClickThenRedirect, "HNHNND"},
    {Way::Refresh, "HNHNNN"},
    {Way::Script, "HNHNNN"},
    {Way::Form, "HNHNNN"},
    {Way::Frame, "HNHNNN"},
    {Way::ClickInFrame, "HNHNNN"},
    {Way::FileClick, "FDFD"},
    {Way::FileRefresh, "FNFN"},
};

// What the desktop would start for a scheme the engine hands it itself.
class InAppPageNavigationSchemeHandler : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

class InAppPageNavigationUiTest : public RestSiteTest {
protected:
    void SetUp() override
    {
        webpagedriver::prepareHeadlessWebEngine();
        RestSiteTest::SetUp();
        storeSite(serverUrl());
        other_ = &cloudSite();
        services->settings().set(u"identityServiceURL"_s, identityBase());

        session_ = site.createSession("jane");
        QNetworkCookie cookie(testsite::FakeSite::kSessionCookie, QByteArray::fromStdString(session_));
        cookie.setDomain(u"127.0.0.1"_s);
        cookie.setPath(u"/"_s);
        cookie.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(1));
        CookieStore().saveCookies({cookie});
        CookieStore().restoreCookies();
        sessionCookie_ = cookie;

        // One desktop behind one door: a file the app fetched is a preview, the rest a hand-off.
        WebviewController::setDesktopOpener([this](const QUrl &url) {
            (url.isLocalFile() ? previewed_ : desktop_).append(url);
            return true;
        });
        for (const char *scheme : {"kelvaron", "mailto", "someapp"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &engineHanded_, "open");

        site.route("GET", "/sweep/page", [this](const testsite::RecordedRequest &request) {
            std::lock_guard<std::mutex> lock(pagesMutex_);
            return testsite::Reply::html(pages_[request.queryValue("row")]);
        });
        site.route("GET", "/sweep/frame", [](const testsite::RecordedRequest &request) {
            return testsite::Reply::html("<html><body style=\"margin:0\"><a id=\"go\" href=\"" + request.queryValue("to")
                                         + "\" style=\"display:block;width:100%;height:300px\">go</a></body></html>");
        });
        site.route("GET", "/sweep/redirect", [](const testsite::RecordedRequest &request) {
            return testsite::Reply::empty(302).withHeader("Location", request.queryValue("to"));
        });
        for (testsite::FakeSite *where : {&site, other_}) {
            for (const char *method : {"GET", "POST"})
                where->route(method, "/sweep/target", [](const testsite::RecordedRequest &) {
                    return testsite::Reply::html("<html><body><p id=\"arrived\">arrived</p></body></html>");
                });
        }
    }

    void TearDown() override
    {
        for (const char *scheme : {"kelvaron", "mailto", "someapp"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        WebviewController::setDesktopOpener({});
        RestSiteTest::TearDown();
    }

    QString otherPort() const { return QString::number(other_->port()); }
    QString identityBase() const { return u"http://identity.localhost:"_s + otherPort(); }

    // Where a case's navigation goes; the case's number rides along in its query.
    QString placeUrl(Place place, int row, bool file) const
    {
        const QString tail = file ? u"/secure/attachment/10/report.docx?row="_s + QString::number(row)
                                  : u"/sweep/target?row="_s + QString::number(row);
        switch (place) {
        case Place::Own: return serverUrl() + tail;
        case Place::OwnHostOtherPort: return u"http://127.0.0.1:"_s + otherPort() + tail;
        case Place::Identity: return identityBase() + tail;
        case Place::OtherHost: return u"http://other.localhost:"_s + otherPort() + tail;
        case Place::AppScheme: return u"kelvaron://open?issueKey=DESK-1&row="_s + QString::number(row);
        case Place::Mail: return u"mailto:help@example.com?subject=row"_s + QString::number(row);
        }
        return {};
    }

    static QString attribute(const QString &value) { return value.toHtmlEscaped(); }

    // The body of a case's page: a marker the test waits for, and what moves.
    QString body(Way way, const QString &to, int row) const
    {
        const QString marker = u"<p id=\"row-%1\">case %1</p>"_s.arg(row);
        const QString link = u"<a id=\"go\" href=\"%1\" style=\"display:block;padding:40px\">go</a>"_s;
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(to));
        switch (way) {
        case Way::Click:
        case Way::FileClick:
            return marker + link.arg(attribute(to));
        case Way::ClickThenRedirect:
            return marker + link.arg(attribute(serverUrl() + u"/sweep/redirect?row=%1&to="_s.arg(row) + encoded));
        case Way::Refresh:
        case Way::FileRefresh:
            return u"<meta http-equiv=\"refresh\" content=\"0;url=%1\">"_s.arg(attribute(to)) + marker;
        case Way::Script:
            return marker + u"<script>window.location.href = %1;</script>"_s.arg(
                                QString::fromUtf8(QJsonDocument(QJsonObject{{u"to"_s, to}}).toJson(QJsonDocument::Compact))
                                    .mid(6).chopped(1));
        case Way::Form:
            return marker + u"<form id=\"f\" method=\"post\" action=\"%1\"><input name=\"a\" value=\"b\"></form>"
                            "<script>document.getElementById('f').submit();</script>"_s.arg(attribute(to));
        case Way::Frame:
            return marker + u"<iframe src=\"%1\" width=\"300\" height=\"200\"></iframe>"_s.arg(attribute(to));
        case Way::ClickInFrame:
            return marker + u"<iframe id=\"frame\" src=\"%1\" width=\"300\" height=\"300\" style=\"border:0\"></iframe>"_s.arg(
                                attribute(serverUrl() + u"/sweep/frame?row=%1&to="_s.arg(row) + encoded));
        }
        return marker;
    }

    // Whether the place received the case's navigation (the page and its redirector aside).
    bool arrived(Place place, int row, bool file) const
    {
        const std::string tag = std::to_string(row);
        const testsite::FakeSite &where = place == Place::Own ? site : *other_;
        for (const testsite::RecordedRequest &request : where.requests()) {
            const std::string path = request.decodedPath();
            if ((path == "/sweep/target" || path == "/secure/attachment/10/report.docx") && request.queryValue("row") == tag
                && (path != "/sweep/target" || !file))
                return true;
        }
        return false;
    }

    bool handed(int row) const
    {
        const QString tag = u"row"_s + QString::number(row);
        const QString query = u"row="_s + QString::number(row);
        for (const QUrl &url : desktop_) {
            const QString text = url.toString();
            if (text.endsWith(tag) || text.endsWith(query))
                return true;
        }
        return false;
    }

    // Shows each case of table on page web and checks what came of it.
    void sweep(const char *kind, platform::WebView *web, const Expectation *table, size_t rows,
               const std::function<void(const QString &html, int row)> &show)
    {
        ASSERT_TRUE(web && web->isAvailable()) << (web ? web->failure().toStdString() : std::string());
        for (size_t i = 0; i < rows; ++i) {
            const Expectation &expectation = table[i];
            const bool file = expectation.way == Way::FileClick || expectation.way == Way::FileRefresh;
            const int places = int(strlen(expectation.outcomes));
            for (int p = 0; p < places; ++p) {
                const Place place = Place(p);
                const int row = ++row_;
                const char outcome = expectation.outcomes[p];
                const QString to = placeUrl(place, row, file);
                SCOPED_TRACE(std::string(kind) + ", " + inAppPageNavigationName(expectation.way) + " to "
                             + inAppPageNavigationName(place) + " (case " + std::to_string(row) + ")");
                const qsizetype previewsBefore = previewed_.size();
                show(body(expectation.way, to, row), row);
                ASSERT_TRUE(inAppPageNavigationWait(
                    [&] {
                        return evaluate(web, u"document.getElementById('row-%1') !== null && document.readyState === 'complete'"_s.arg(row))
                            .toBool();
                    },
                    kPageTimeoutMs))
                    << "the case's page never showed";
                // A frame painted, so that a click finds its link.
                inAppPageNavigationWait([] { return false; }, 60);
                if (expectation.way == Way::Click || expectation.way == Way::FileClick
                    || expectation.way == Way::ClickThenRedirect) {
                    webpagedriver::click(web, u"document.getElementById('go')"_s);
                } else if (expectation.way == Way::ClickInFrame) {
                    // The frame's page is the site's: once it is in, its link fills it.
                    inAppPageNavigationWait(
                        [&] {
                            return evaluate(web, u"(function(){var f=document.getElementById('frame');"
                                                 "try{return !!(f&&f.contentDocument&&f.contentDocument.getElementById('go'));}"
                                                 "catch(e){return false;}})()"_s)
                                .toBool();
                        },
                        outcome == 'N' ? 400 : kPageTimeoutMs);
                    webpagedriver::click(web, u"document.getElementById('frame')"_s);
                }
                const bool toPlace = (outcome == 'H' || outcome == 'F') && place != Place::AppScheme && place != Place::Mail;
                if (toPlace)
                    EXPECT_TRUE(inAppPageNavigationWait([&] { return arrived(place, row, file); }, 10000))
                        << "the place never received it";
                else if (outcome == 'D')
                    EXPECT_TRUE(inAppPageNavigationWait([&] { return handed(row); }, 10000)) << "the desktop never got it";
                else
                    // Long enough for a followed navigation on loopback; none may come.
                    inAppPageNavigationWait([] { return false; }, 300);
                if (file && outcome == 'H')
                    EXPECT_TRUE(inAppPageNavigationWait([&] { return previewed_.size() > previewsBefore; }, 10000))
                        << "the file was fetched but not opened";
                EXPECT_EQ(arrived(place, row, file), toPlace) << "what the place received";
                EXPECT_EQ(handed(row), outcome == 'D') << "what the desktop was handed";
                if (outcome != 'H' || !file)
                    EXPECT_EQ(previewed_.size(), previewsBefore) << "a file was opened";
                EXPECT_TRUE(engineHanded_.opened.isEmpty())
                    << "the engine handed the desktop " << engineHanded_.opened.value(0).toString().toStdString();
                engineHanded_.opened.clear();
            }
        }
    }

    // Nothing that carries the session went to the other origin.
    void expectNoSessionElsewhere()
    {
        for (const testsite::RecordedRequest &request : other_->requests())
            EXPECT_EQ(request.header("Cookie").find(session_), std::string::npos)
                << "the session went to " << request.header("Host") << request.target;
    }

    void setPage(int row, const QString &html)
    {
        std::lock_guard<std::mutex> lock(pagesMutex_);
        pages_[std::to_string(row)] = html.toStdString();
    }

    // Shows a case's page as the site serves it.
    std::function<void(const QString &, int)> loader(platform::WebView *web)
    {
        return [this, web](const QString &html, int row) {
            setPage(row, u"<html><body>"_s + html + u"</body></html>"_s);
            web->load(QUrl(pageUrl(row)));
        };
    }

    QString pageUrl(int row) const { return serverUrl() + u"/sweep/page?row="_s + QString::number(row); }

    testsite::FakeSite *other_ = nullptr;
    std::string session_;
    QNetworkCookie sessionCookie_;
    QList<QUrl> desktop_;
    QList<QUrl> previewed_;
    InAppPageNavigationSchemeHandler engineHanded_;
    int row_ = 0;
    std::mutex pagesMutex_;
    std::map<std::string, std::string> pages_;
};

// A case for each row of a table (and each kind of page), each a few seconds long.
class InAppPageNavigationFragmentRowUiTest : public InAppPageNavigationUiTest, public ::testing::WithParamInterface<int> {};
class InAppPageNavigationPageRowUiTest : public InAppPageNavigationUiTest,
                                         public ::testing::WithParamInterface<std::tuple<Page, int>> {};

std::string inAppPageNavigationRowName(int row) { return "Row" + std::to_string(row); }

TEST_P(InAppPageNavigationFragmentRowUiTest, AFieldsFragmentMovesOnlyOnTheUsersClick)
{
    WebviewController controller(u"<p>first</p>"_s);
    QWidget *view = controller.view();
    view->resize(420, 700);
    view->show();
    ASSERT_TRUE(inAppPageNavigationWait([&] { return controller.isLoadStarted(); }, kPageTimeoutMs));
    const QUrl base = controller.baseUrl();
    sweep("a field's fragment", controller.wkWebView, kFragment + GetParam(), 1, [&](const QString &html, int) {
        controller.wkWebView->setHtml(WebviewController::document(html, base), base);
    });
    expectNoSessionElsewhere();

    // Above the page, the host it is on, named for a screen reader.
    auto *toolbar = view->findChild<WebPageToolbar *>(u"webviewToolbar"_s);
    ASSERT_TRUE(toolbar);
    EXPECT_EQ(toolbar->hostLabel()->text(), serverUrl());
    EXPECT_TRUE(toolbar->hostLabel()->isVisibleTo(view));
    EXPECT_TRUE(toolbar->hostLabel()->accessibleName().contains(serverUrl()))
        << toolbar->hostLabel()->accessibleName().toStdString();
    EXPECT_LT(toolbar->geometry().top(), controller.wkWebView->geometry().top()) << "the host is not above the page";
}

INSTANTIATE_TEST_SUITE_P(EveryRow, InAppPageNavigationFragmentRowUiTest, ::testing::Range(0, int(std::size(kFragment))),
                         [](const ::testing::TestParamInfo<int> &info) { return inAppPageNavigationRowName(info.param); });

TEST_F(InAppPageNavigationUiTest, AFragmentOfAnHttpsSiteSendsNothingOverPlainHttp)
{
    const QString secure = u"https://127.0.0.1:"_s + QString::number(site.port());
    storeSite(secure);
    WebviewController controller(u"<p>first</p>"_s);
    QWidget *view = controller.view();
    view->resize(420, 700);
    view->show();
    ASSERT_TRUE(inAppPageNavigationWait([&] { return controller.isLoadStarted(); }, kPageTimeoutMs));
    const QUrl base = controller.baseUrl();
    ASSERT_EQ(base, QUrl(secure));
    site.clearRequests();
    sweep("a fragment of an https site", controller.wkWebView, kFragmentOfAnHttpsSite, std::size(kFragmentOfAnHttpsSite),
          [&](const QString &html, int) { controller.wkWebView->setHtml(WebviewController::document(html, base), base); });
    for (const testsite::RecordedRequest &request : site.requests())
        ADD_FAILURE() << "plain http got " << request.target << " with " << request.header("Cookie");
}

TEST_F(InAppPageNavigationUiTest, AHelpCentrePageStaysOnTheSite)
{
    setPage(0, u"<p id=\"row-0\">first</p>"_s);
    PortalWebItem item(QUrl(pageUrl(0)));
    bool first = false;
    QObject::connect(&item, &PortalWebItem::pageLoaded, &item, [&](const QUrl &, bool) { first = true; });
    QWidget *view = item.view();
    view->resize(420, 700);
    view->show();
    ASSERT_TRUE(inAppPageNavigationWait([&] { return first; }, kPageTimeoutMs));
    sweep("a help-centre page", item.webView(), kPage, std::size(kPage), loader(item.webView()));
    expectNoSessionElsewhere();
    auto *toolbar = view->findChild<WebPageToolbar *>(u"portalWebItemToolbar"_s);
    ASSERT_TRUE(toolbar);
    EXPECT_EQ(toolbar->hostLabel()->text(), serverUrl());
}

TEST_P(InAppPageNavigationPageRowUiTest, AnArticleAndAPageOfAnAddressStayOnTheirSite)
{
    const Page kind = std::get<0>(GetParam());
    {
        std::unique_ptr<WebviewController> page(WebviewController::forPage(QUrl(pageUrl(0)), nullptr, kind));
        QWidget *view = page->view();
        view->resize(420, 700);
        view->show();
        ASSERT_TRUE(inAppPageNavigationWait([&] { return page->isLoadStarted(); }, kPageTimeoutMs));
        sweep(platform::NavigationRule::name(kind), page->wkWebView, kPage + std::get<1>(GetParam()), 1, loader(page->wkWebView));
    }
    expectNoSessionElsewhere();
}

INSTANTIATE_TEST_SUITE_P(EveryRow, InAppPageNavigationPageRowUiTest,
                         ::testing::Combine(::testing::Values(Page::Article, Page::WebPage), ::testing::Range(0, int(std::size(kPage)))),
                         [](const ::testing::TestParamInfo<std::tuple<Page, int>> &info) {
                             return std::string(std::get<0>(info.param) == Page::Article ? "Article" : "WebPage") + "_"
                                    + inAppPageNavigationRowName(std::get<1>(info.param));
                         });

TEST_F(InAppPageNavigationUiTest, TheSignOnPageGoesOnlyToTheSiteAndTheIdentityService)
{
    SsoLogin screen;
    QWidget *view = screen.view();
    view->resize(420, 700);
    view->show();
    platform::WebView *web = screen.webView;
    ASSERT_TRUE(web && web->isAvailable());
    bool stored = false;
    web->profile()->setCookies({sessionCookie_}, view, [&] { stored = true; });
    ASSERT_TRUE(inAppPageNavigationWait([&] { return stored; }, kPageTimeoutMs));
    sweep("the sign-on page", web, kSignOn, std::size(kSignOn), loader(web));
    expectNoSessionElsewhere();

    // Where the user types their password shows above the page: the identity service's host.
    web->load(QUrl(identityBase() + u"/sweep/target?row=identity"_s));
    auto *toolbar = view->findChild<WebPageToolbar *>(u"ssoToolbar"_s);
    ASSERT_TRUE(toolbar);
    EXPECT_TRUE(inAppPageNavigationWait([&] { return toolbar->hostLabel()->text() == identityBase(); }, kPageTimeoutMs))
        << toolbar->hostLabel()->text().toStdString();
    EXPECT_TRUE(toolbar->hostLabel()->accessibleName().contains(identityBase()));
    EXPECT_LT(toolbar->geometry().top(), web->geometry().top()) << "the host is not above the page";
}

} // namespace

#include "InAppPageNavigationUiTest.moc"
