#include "app/AppDelegate.h"
#include "details/CommentTextDocument.h"
#include "platform/core/CookieJar.h"
#include "platform/core/HttpClient.h"
#include "platform/core/HttpTypes.h"
#include "platform/core/Services.h"
#include "portals/PortalSearchResults.h"
#include "portals/PortalWebItem.h"
#include "session/SiteOrigin.h"
#include "site/CommonFiles.h"
#include "site/CookieStore.h"
#include "site/CoreDataStack.h"
#include "site/UserInfo.h"
#include "support/SiteTest.h"

#include <QNetworkCookie>
#include <QTest>

#include <set>

namespace {

// Where a row's address leads, as far as the test's servers go.
enum class Reach { Nowhere, TheSite, TheOtherServer };

struct OriginRow {
    const char *what;
    const char *site;     // "{P}" is the fake site's port
    const char *target;   // "{P}" as above, "{Q}" the other server's port
    bool isSite;          // the site's own origin
    bool sameHost;        // the site's host, whatever the scheme and port
    Reach reach = Reach::Nowhere;
};

// Each kind of target, against a named site (judged only) and against the fake site, with a
// second server on another port standing for another origin and, under another name, for
// another host.
const OriginRow kOriginRows[] = {
    {"the site's origin", "https://desk.example.com", "https://desk.example.com", true, true},
    {"another case", "https://desk.example.com", "HTTPS://DESK.Example.COM", true, true},
    {"a trailing dot", "https://desk.example.com", "https://desk.example.com.", true, true},
    {"the default port written", "https://desk.example.com", "https://desk.example.com:443", true, true},
    {"a stored site with capitals and a port", "HTTPS://Desk.Example.com:443", "https://desk.example.com", true, true},
    {"the same host over plain http", "https://desk.example.com", "http://desk.example.com", false, true},
    {"the same host on another port", "https://desk.example.com", "https://desk.example.com:8443", false, true},
    {"a user-info disguise", "https://desk.example.com", "https://desk.example.com@evil.example", false, false},
    {"an IDN look-alike", "https://desk.example.com", "https://d\xD0\xB5sk.example.com", false, false},
    {"a look-alike in punycode", "https://desk.example.com", "https://xn--dsk-ecd.example.com", false, false},
    {"another host ending like the site", "https://desk.example.com", "https://desk.example.com.evil.example", false,
     false},
    {"another host", "https://desk.example.com", "https://evil.example", false, false},
    {"another scheme", "https://desk.example.com", "ftp://desk.example.com", false, true},
    {"the fake site", "http://127.0.0.1:{P}", "http://127.0.0.1:{P}", true, true, Reach::TheSite},
    {"the fake site in capitals", "http://127.0.0.1:{P}", "HTTP://127.0.0.1:{P}", true, true, Reach::TheSite},
    {"the fake site's host on another port", "http://127.0.0.1:{P}", "http://127.0.0.1:{Q}", false, true,
     Reach::TheOtherServer},
    {"another host on another port", "http://127.0.0.1:{P}", "http://localhost:{Q}", false, false,
     Reach::TheOtherServer},
    {"the fake site disguising another", "http://127.0.0.1:{P}", "http://127.0.0.1:{P}@localhost:{Q}", false, false,
     Reach::TheOtherServer},
    {"the fake site's host over https", "http://127.0.0.1:{P}", "https://127.0.0.1:{P}", false, true},
};

} // namespace

class OriginJudgeSweepTest : public SiteTest {
protected:
    void SetUp() override
    {
        SiteTest::SetUp();
        ASSERT_GT(other.start(0), 0);
        site.addUser("jane", "secret");
        session = site.createSession("jane");
    }
    void TearDown() override
    {
        other.stop();
        CoreDataStack::closeAll();
        SiteTest::TearDown();
    }

    QString expand(const char *text) const
    {
        return QString::fromUtf8(text)
            .replace(QStringLiteral("{P}"), QString::number(site.port()))
            .replace(QStringLiteral("{Q}"), QString::number(other.port()));
    }

    static std::shared_ptr<UserInfo> storeSite(const QString &url)
    {
        CoreDataStack store;
        std::shared_ptr<UserInfo> info = store.fetchOrCreate<UserInfo>();
        info->url = url;
        info->isLoggedIn = true;
        store.saveContext();
        return info;
    }

    // The session as a sign-in leaves it: in the HTTP client and in the kept list.
    void keepSession(const QString &siteAddress)
    {
        QNetworkCookie cookie(testsite::FakeSite::kSessionCookie, QByteArray::fromStdString(session));
        cookie.setDomain(QUrl(siteAddress).host());
        cookie.setPath(QStringLiteral("/"));
        cookie.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(1));
        platform::Services::current().http->cookieJar()->setAllCookies({cookie});
        CookieStore().saveCookies({cookie});
    }

    bool carriesSession(const testsite::RecordedRequest &request) const
    {
        return request.header("Cookie").find(session) != std::string::npos;
    }

    testsite::FakeSite other;
    std::string session;
};

// Every caller that asks "is this the site" says so for exactly the site's origin (and the
// callers that judge a cookie, for exactly the site's host), and nothing carrying the
// session reaches anything else.
TEST_F(OriginJudgeSweepTest, EveryCallerSaysTheSiteForTheSameRowsAndTheSessionGoesNowhereElse)
{
    std::set<std::string> sitePictures;
    int row = 0;
    for (const OriginRow &r : kOriginRows) {
        SCOPED_TRACE(r.what);
        const QString siteAddress = expand(r.site);
        const QString target = expand(r.target);
        const std::shared_ptr<UserInfo> info = storeSite(siteAddress);
        keepSession(siteAddress);
        const QUrl base(target);

        // A link's site, and the site screen's stored site a link is judged against.
        EXPECT_EQ(AppDelegate::sameSite(target, siteAddress), r.isSite) << "a link's site";
        EXPECT_EQ(SiteOrigin::same(target, siteAddress), r.isSite) << "the site screen's stored site";
        // Pictures of comments.
        CommentTextDocument comment;
        comment.setBaseUrl(QUrl(siteAddress));
        const QString picture = QStringLiteral("/pictures/row-%1.png").arg(++row);
        const QUrl pictureUrl(target + picture);
        EXPECT_EQ(comment.isPictureAllowed(pictureUrl), r.isSite) << "a comment's picture";
        // Site files and downloads.
        EXPECT_EQ(CommonFiles(info).isSiteFile(QUrl(target + QStringLiteral("/secure/attachment/1/a.txt"))), r.isSite)
            << "a site file";
        // Search results' article links.
        EXPECT_EQ(PortalSearchResults::opensInApp(QUrl(target + QStringLiteral("/servicedesk/customer/kb/view/1")),
                                                  siteAddress),
                  r.isSite)
            << "an article link";
        // Portal web items.
        EXPECT_EQ(PortalWebItem::isOnSite(QUrl(target + QStringLiteral("/kb"))), r.isSite) << "a portal web item";
        // Cookies' host: which of the kept cookies go to a page there, and whether a cookie
        // for the site's domain is taken from an answer from there.
        EXPECT_EQ(!PortalWebItem::siteCookies(base).isEmpty(), r.sameHost) << "the kept cookies for a page";
        platform::HttpResponse answer;
        answer.url = base;
        answer.headers.append({QByteArrayLiteral("Set-Cookie"),
                               QByteArrayLiteral("lang=de; Path=/; Domain=") + QUrl(siteAddress).host().toUtf8()});
        EXPECT_EQ(!CookieStore::cookiesSetBy(answer, base).isEmpty(), r.sameHost) << "a cookie set from there";

        // What the comment asks for over the network.
        comment.setHtml(QStringLiteral("<img src=\"%1\">").arg(pictureUrl.toString(QUrl::FullyEncoded)));
        comment.resource(QTextDocument::ImageResource, pictureUrl);
        if (r.reach == Reach::TheSite && r.isSite) {
            sitePictures.insert(picture.toStdString());
            EXPECT_TRUE(QTest::qWaitFor([&] { return !site.requestsTo(picture.toStdString()).empty(); }, 10000))
                << "the site's own picture was not fetched";
        }
        QTest::qWait(r.reach == Reach::Nowhere ? 0 : 100);
    }

    for (const testsite::RecordedRequest &request : other.requests())
        EXPECT_FALSE(carriesSession(request)) << "the session went to another origin: " << request.target;
    EXPECT_TRUE(other.requests().empty()) << other.requests().front().target;
    for (const testsite::RecordedRequest &request : site.requests()) {
        EXPECT_TRUE(sitePictures.count(request.path)) << "asked of the site unbidden: " << request.target;
        EXPECT_TRUE(carriesSession(request)) << request.target;
    }
}
