#include "../session/RestSiteTest.h"

#include "platform/ui/WebProfile.h"
#include "platform/ui/WebView.h"
#include "portals/HelpCenterPageScript.h"
#include "portals/PortalWebItem.h"
#include "platform/core/CookieJar.h"
#include "site/CommonFiles.h"
#include "site/SavedSession.h"
#include "ui/DocumentPreview.h"
#include "ui/PageDownloads.h"

#include <QFile>
#include "site/CookieStore.h"
#include "support/QtPrinters.h"
#include "support/WebPageDriver.h"

#include <QDateTime>
#include <QNetworkCookie>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace {

using namespace Qt::StringLiterals;

using webpagedriver::prepareHeadlessWebEngine;
using webpagedriver::waitUntil;

class PortalWebItemUiTest : public RestSiteTest {
protected:
    // A cookie of the whole of domain, as the site sets its session.
    static QNetworkCookie cookieFor(const QByteArray &name, const QByteArray &value, const QString &domain)
    {
        QNetworkCookie cookie(name, value);
        cookie.setDomain(domain);
        cookie.setPath(u"/"_s);
        return cookie;
    }

    void SetUp() override
    {
        prepareHeadlessWebEngine();
        RestSiteTest::SetUp();
        storeSite(serverUrl());
        PortalWebItem::setDesktopOpener([this](const QUrl &url) {
            desktop.append(url);
            return true;
        });
    }

    void TearDown() override
    {
        PortalWebItem::setDesktopOpener({});
        RestSiteTest::TearDown();
    }

    // The page's answer to a script, once it has one.
    static QVariant evaluate(platform::WebView *web, const QString &script)
    {
        QVariant result;
        bool done = false;
        QObject context;
        web->runJavaScript(script, &context, [&](const QVariant &value) {
            result = value;
            done = true;
        });
        waitUntil([&] { return done; }, 10000);
        return result;
    }

    QList<QUrl> desktop;

    // The addresses the item's web view set out for after it loaded.
    QList<QUrl> navigations(const QUrl &url, int waitMs)
    {
        auto item = std::make_unique<PortalWebItem>(url);
        QList<QUrl> started;
        QObject context;
        item->loadViewIfNeeded();
        platform::WebView *web = item->webView();
        if (!web || !web->isAvailable())
            return {QUrl(u"no-engine:"_s)};
        QObject::connect(web, &platform::WebView::urlChanged, &context,
                         [&started](const QUrl &to) {
                             // The engine's own blank start is no navigation of the item's.
                             if (!to.isEmpty() && to != QUrl(u"about:blank"_s))
                                 started.append(to);
                         });
        waitUntil([&] { return !started.isEmpty(); }, waitMs);
        return started;
    }
};

TEST_F(PortalWebItemUiTest, OnlyWebPagesOfTheHelpCentreOpen)
{
    const QUrl page(serverUrl() + u"/servicedesk/customer/portals"_s);
    const QList<QUrl> opened = navigations(page, 20000);
    if (opened == QList<QUrl>{QUrl(u"no-engine:"_s)})
        GTEST_SKIP() << "no web engine here";
    ASSERT_FALSE(opened.isEmpty());
    EXPECT_EQ(opened.first(), page);
    EXPECT_FALSE(site.requestsTo("/servicedesk/customer/portals").empty());

    // A link of the theme may name anything: scripts and local files never run or open.
    for (const QString &link : {u"javascript:alert(document.cookie)"_s, u"file:///etc/passwd"_s,
                                u"data:text/html,<script>alert(1)</script>"_s}) {
        SCOPED_TRACE(link.toStdString());
        EXPECT_TRUE(navigations(QUrl(link), 500).isEmpty());
    }
    EXPECT_TRUE(desktop.isEmpty());

    // A page of another site is not shown signed in: the desktop's browser opens it.
    EXPECT_TRUE(navigations(QUrl(u"https://example.com/guide"_s), 500).isEmpty());
    EXPECT_EQ(desktop, QList<QUrl>{QUrl(u"https://example.com/guide"_s)});
}

TEST_F(PortalWebItemUiTest, ASitePageOpensSignedInWithTheThemesChromeHiddenAndOnlyTheSitesCookies)
{
    site.addUser("jane", "secret");
    const std::string session = site.createSession("jane");
    QNetworkCookie mine = cookieFor(testsite::FakeSite::kSessionCookie, QByteArray::fromStdString(session), u"127.0.0.1"_s);
    QNetworkCookie foreign = cookieFor("tracker", "elsewhere", u"other.example"_s);
    CookieStore().saveCookies({mine, foreign});

    PortalWebItem item(QUrl(serverUrl() + u"/kb"_s), HelpCenterPageScript::hideThemeChrome());
    bool loaded = false;
    QObject context;
    QObject::connect(&item, &PortalWebItem::pageLoaded, &context, [&](const QUrl &, bool ok) { loaded = ok; });
    QWidget *view = item.view();
    view->resize(390, 600);
    view->show();
    platform::WebView *web = item.webView();
    if (!web || !web->isAvailable())
        GTEST_SKIP() << "no web engine here";
    bool finished = false;
    QObject::connect(&item, &PortalWebItem::pageLoaded, &context, [&](const QUrl &, bool) { finished = true; });
    ASSERT_TRUE(waitUntil([&] { return loaded; }, 20000))
        << "finished " << finished << " asked " << site.requestsTo("/kb").size() << " url "
        << web->url().toString().toStdString() << " cookies " << web->profile()->cookies().size();

    const auto asked = site.requestsTo("/kb");
    ASSERT_FALSE(asked.empty());
    EXPECT_NE(asked.front().header("Cookie").find(std::string("JSESSIONID=") + session), std::string::npos)
        << asked.front().header("Cookie");
    QStringList names;
    for (const QNetworkCookie &cookie : web->profile()->cookies())
        names.append(QString::fromUtf8(cookie.name()));
    EXPECT_EQ(names, QStringList{u"JSESSIONID"_s}) << "a cookie of another site stays out of the page";

    // The theme's banner, switcher, layout group, footer and announcements are gone; the
    // content stays.
    const QString shown = evaluate(web, uR"((function () {
        var d = function (e) { return e ? getComputedStyle(e).display : 'absent'; };
        return [d(document.querySelector('.rw_banner')), d(document.querySelector('.rw_has_site_switcher')),
                d(document.querySelector('.rw_layout_group')), d(document.getElementById('rw_footer')),
                d(document.querySelector('.ext_ui__announcement')), d(document.querySelector('.ext_ui__alert')),
                d(document.querySelector('.ext_ui__info')), d(document.querySelector('.ext_ui__warning')),
                d(document.getElementById('content')), document.getElementById('greeting').textContent].join('|');
    })())"_s).toString();
    EXPECT_EQ(shown, u"none|none|none|none|none|none|none|none|block|Signed in as jane"_s);

    // A link off the site opens in the desktop's browser when the user clicks it; the page stays.
    webpagedriver::click(web, u"document.getElementById('outside')"_s);
    ASSERT_TRUE(waitUntil([&] { return !desktop.isEmpty(); }, 5000));
    EXPECT_EQ(desktop, QList<QUrl>{QUrl(u"https://example.com/"_s)});
    EXPECT_EQ(web->url(), QUrl(serverUrl() + u"/kb"_s));
}

// A kept session as an older version left it: the session and a cookie that has lapsed since.
TEST_F(PortalWebItemUiTest, AKeptSessionWithALapsedCookieStillOpensItsPagesSignedIn)
{
    site.addUser("jane", "secret");
    const std::string session = site.createSession("jane");
    QNetworkCookie mine = cookieFor(testsite::FakeSite::kSessionCookie, QByteArray::fromStdString(session), u"127.0.0.1"_s);
    QNetworkCookie lapsed = cookieFor("atlassian.xsrf.token", "old", u"127.0.0.1"_s);
    // Lapsed by the time of the desktop the engine reads.
    lapsed.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(-1));
    ASSERT_NE(SavedSession::current(), nullptr);
    SavedSession::current()->save({platform::CookieJar::toMap(mine), platform::CookieJar::toMap(lapsed)});

    const auto opens = [&](bool advanceClock) {
        site.clearRequests();
        PortalWebItem item(QUrl(serverUrl() + u"/kb"_s));
        bool loaded = false;
        QObject context;
        QObject::connect(&item, &PortalWebItem::pageLoaded, &context, [&](const QUrl &, bool ok) { loaded = ok; });
        QWidget *view = item.view();
        view->resize(390, 600);
        view->show();
        platform::WebView *web = item.webView();
        if (!web || !web->isAvailable())
            return std::string("no engine");
        if (advanceClock) {
            // The store never confirms a cookie it refuses: the page waits for it no longer
            // than the limit.
            waitUntil([&] { return loaded; }, 1500);
            if (loaded || !site.requestsTo("/kb").empty())
                return std::string("loaded before the limit");
            services->clock().advance(platform::WebProfile::cookieConfirmLimitMs);
        }
        if (!waitUntil([&] { return loaded; }, 20000))
            return std::string("never loaded");
        const auto asked = site.requestsTo("/kb");
        return asked.empty() ? std::string("not asked") : asked.front().header("Cookie");
    };

    // By the app's clock the cookie has lapsed too: it is left out, and the page opens at once.
    services->clock().setNow(QDateTime::currentDateTimeUtc());
    std::string cookies = opens(false);
    if (cookies == "no engine")
        GTEST_SKIP() << "no web engine here";
    EXPECT_NE(cookies.find("JSESSIONID=" + session), std::string::npos) << cookies;
    EXPECT_EQ(cookies.find("atlassian.xsrf.token"), std::string::npos) << cookies;

    // By the app's clock (months behind) it has not: the engine refuses it all the same, and
    // the page opens once the wait is over.
    services->clock().setNow(QDateTime::currentDateTimeUtc().addMonths(-3));
    cookies = opens(true);
    EXPECT_NE(cookies.find("JSESSIONID=" + session), std::string::npos) << cookies;
}

// A page's link to a file of the site: the file is fetched with the session, kept where the
// app keeps downloads and opened as a request's attachment opens.
TEST_F(PortalWebItemUiTest, ALinkToAFileOfTheSiteDownloadsItWithTheSessionAndOpensIt)
{
    site.addUser("jane", "secret");
    const std::string session = site.createSession("jane");
    QNetworkCookie mine = cookieFor(testsite::FakeSite::kSessionCookie, QByteArray::fromStdString(session), u"127.0.0.1"_s);
    CookieStore().saveCookies({mine});
    CookieStore().restoreCookies();
    QList<QUrl> shown;
    DocumentPreview::setDesktopOpener([&](const QUrl &url) {
        shown.append(url);
        return true;
    });

    PortalWebItem item(QUrl(serverUrl() + u"/kb"_s));
    bool loaded = false;
    QObject context;
    QObject::connect(&item, &PortalWebItem::pageLoaded, &context, [&](const QUrl &, bool ok) { loaded = ok; });
    QWidget *view = item.view();
    view->resize(390, 600);
    view->show();
    platform::WebView *web = item.webView();
    if (!web || !web->isAvailable()) {
        DocumentPreview::setDesktopOpener({});
        GTEST_SKIP() << "no web engine here";
    }
    ASSERT_TRUE(waitUntil([&] { return loaded; }, 20000));
    ASSERT_NE(item.downloads(), nullptr);
    QList<QUrl> opened;
    QObject::connect(item.downloads(), &PageDownloads::opened, &context, [&](const QUrl &file) { opened.append(file); });
    // The user scrolls to the link; laid out and painted, the click finds it.
    evaluate(web, u"document.getElementById('file').scrollIntoView({block: 'center'}); true"_s);
    waitUntil([] { return false; }, 100);
    webpagedriver::click(web, u"document.getElementById('file')"_s);
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }, 15000));
    DocumentPreview::setDesktopOpener({});

    const QString file = opened.first().toLocalFile();
    EXPECT_TRUE(file.startsWith(CommonFiles::downloadsFolder())) << file.toStdString();
    EXPECT_TRUE(file.endsWith(u"report.docx"_s)) << file.toStdString();
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("attachment:10/report.docx"));
    EXPECT_EQ(shown, QList<QUrl>{opened.first()}) << "opened as the request screen opens a document";
    const auto asked = site.requestsTo("/secure/attachment/10/report.docx");
    ASSERT_FALSE(asked.empty());
    EXPECT_NE(asked.back().header("Cookie").find("JSESSIONID=" + session), std::string::npos);
    EXPECT_EQ(web->url(), QUrl(serverUrl() + u"/kb"_s)) << "the page stays";
}

} // namespace
