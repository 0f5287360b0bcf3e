#include "details/CommentDetailView.h"
#include "details/CommentTextDocument.h"
#include "form/fields/datafeed/NFeedRestApi.h"
#include "platform/core/CookieJar.h"
#include "platform/core/HttpClient.h"
#include "platform/core/Json.h"
#include "platform/core/Services.h"
#include "profile/LanguageRestApi.h"
#include "session/HttpClientAPIs.h"
#include "site/CommonFiles.h"
#include "site/CoreDataStack.h"
#include "site/Networking.h"
#include "site/RestApi.h"
#include "site/UserInfo.h"
#include "support/SiteTest.h"
#include "ui/CustomImageView.h"
#include "ui/ImageViewExtension.h"

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QNetworkCookie>
#include <QTest>

#include <cctype>
#include <functional>
#include <memory>

namespace {

// Where a row's call lands: the fake site ({P}) or the second server ({Q}).
enum class Lands { TheSite, TheOther };

struct RecipientTarget {
    const char *what;
    bool identityService;   // the target is where the identity service is configured
    const char *site;         // the stored site; "{P}" the fake site's port, "{Q}" the other's
    const char *target;       // the origin the call is sent to
    Lands lands;
    // The kept session's cookie: host-only for the stored site's host, or of a whole domain
    // (a cloud's session is the cloud's domain's, which other tenants' hosts share).
    const char *cookieDomain;  // "" for host-only
    bool cloud = false;
    // What the receiving server may see: the session, the identity service's own cookie.
    bool getsSession = false;
    bool getsIdentityCookie = false;
    // The server the call lands on sends it on to this origin ({P}, {Q} as above), the rest
    // of its path kept: a redirect's next leg is judged as a call of its own.
    const char *hopsTo = nullptr;
};

const RecipientTarget kTargets[] = {
    {"the site", false, "http://127.0.0.1:{P}", "http://127.0.0.1:{P}", Lands::TheSite, "", false, true},
    {"its host at another port", false, "http://127.0.0.1:{P}", "http://127.0.0.1:{Q}", Lands::TheOther, ""},
    {"its host on the other scheme", false, "https://127.0.0.1:{Q}", "http://127.0.0.1:{Q}", Lands::TheOther, ""},
    {"another host of its domain", false, "http://desk.localhost:{P}", "http://other.localhost:{Q}", Lands::TheOther,
     ".localhost"},
    {"another tenant of its cloud", false, "http://desk.localhost:{P}", "http://other.localhost:{Q}", Lands::TheOther,
     ".localhost", true},
    {"the identity service of a cloud site", true, "http://desk.localhost:{P}", "http://id.localhost:{Q}", Lands::TheOther,
     "", true, false, true},
    {"the identity service of a server site", true, "http://desk.localhost:{P}", "http://id.localhost:{Q}",
     Lands::TheOther, ".localhost"},
    {"the site sending on to its host at another port", false, "http://127.0.0.1:{P}", "http://127.0.0.1:{P}/hop",
     Lands::TheSite, "", false, true, false, "http://127.0.0.1:{Q}"},
    {"its host at another port sending on to the site", false, "http://127.0.0.1:{P}", "http://127.0.0.1:{Q}/hop",
     Lands::TheOther, "", false, false, false, "http://127.0.0.1:{P}"},
    {"an address with user-info", false, "http://127.0.0.1:{P}", "http://127.0.0.1:{P}@127.0.0.1:{Q}", Lands::TheOther, ""},
};

// One caller that sends to an address the site names: it sends to url and calls done once
// its call has settled (or, for a view that tells nothing, once it asked).
struct RecipientCaller {
    const char *what;
    std::function<void(const QUrl &url, QWidget *context, std::function<void()> done)> send;
    // The caller's own guard keeps it from sending anywhere but the site (it sends nothing
    // elsewhere, which the invariant allows).
    bool onlyToTheSite = false;
    // The caller's address is the identity service's setting, never one the site names: it
    // walks the identity rows alone.
    bool toIdentityService = false;
};

template <typename T, typename E>
void recipientsSettle(platform::Promise<T, E> promise, const std::function<void()> &done)
{
    promise.observe([done](const platform::Settled<T, E> &) { done(); });
}

const RecipientCaller kCallers[] = {
    {"pictures (avatars and icons)",
     [](const QUrl &url, QWidget *context, std::function<void()>) {
         ImageViewExtension::loadImage(new QLabel(context), url.toString(QUrl::FullyEncoded) + QStringLiteral("/avatar.png"),
                                       QStringLiteral("placeholder"), QSize(20, 20), false);
     }},
    {"a picture download",
     [](const QUrl &url, QWidget *context, std::function<void()> done) {
         Networking().download(QUrl(url.toString(QUrl::FullyEncoded) + QStringLiteral("/picture.png")), context,
                               [done](const Result<QByteArray> &) { done(); });
     }},
    {"a picture view",
     [](const QUrl &url, QWidget *context, std::function<void()>) {
         auto *view = new CustomImageView(context);
         view->loadImage(url.toString(QUrl::FullyEncoded) + QStringLiteral("/view.png"));
     }},
    {"a comment's picture of a service the site names",
     [](const QUrl &url, QWidget *context, std::function<void()> done) {
         auto *document = new CommentTextDocument(context);
         const std::shared_ptr<UserInfo> info = CoreDataStack().fetchOrCreate<UserInfo>();
         document->setBaseUrl(QUrl(*info->url));
         document->setPictureOrigins({url});
         QObject::connect(document, &CommentTextDocument::pictureSettled, context, [done] { done(); });
         const QUrl picture(url.toString(QUrl::FullyEncoded) + QStringLiteral("/comment.png"));
         document->setHtml(QStringLiteral("<img src=\"%1\">").arg(picture.toString(QUrl::FullyEncoded)));
         document->resource(QTextDocument::ImageResource, picture);
     }},
    {"a comment's linked picture",
     [](const QUrl &url, QWidget *context, std::function<void()> done) {
         const QString picture = url.toString(QUrl::FullyEncoded) + QStringLiteral("/linked.png");
         new CommentDetailView(QStringLiteral("<p><a href=\"%1\">linked.png</a></p>").arg(picture), {}, nullptr,
                               context, CoreDataStack().fetchOrCreate<UserInfo>());
         // Its thumbnail, if it asks for one, is in flight by now: the test waits for that.
         done();
     },
     true},
    {"the data-feed token page",
     [](const QUrl &url, QWidget *context, std::function<void()> done) {
         const NFeedRestApi api;
         recipientsSettle(api.nFeedTokenCloud(context, url.toString(QUrl::FullyEncoded) + QStringLiteral("/token")),
                          done);
     }},
    {"the form page's meta values",
     [](const QUrl &url, QWidget *context, std::function<void()> done) {
         HttpClientAPIs api;
         recipientsSettle(api.readPageMetaValues(context, url.toString(QUrl::FullyEncoded) + QStringLiteral("/form"),
                                                 "GET", {}, {QStringLiteral("jwtToken")}),
                          done);
     }},
    {"a panel's JSON",
     [](const QUrl &url, QWidget *context, std::function<void()> done) {
         HttpClientAPIs api;
         recipientsSettle(
             api.requestJSON(context, url.toString(QUrl::FullyEncoded) + QStringLiteral("/panel"), "GET", {}), done);
     }},
    {"an attachment download",
     [](const QUrl &url, QWidget *context, std::function<void()> done) {
         CommonFiles(CoreDataStack().fetchOrCreate<UserInfo>())
             .downloadFileIfNeeded(
                 context, QUrl(url.toString(QUrl::FullyEncoded) + QStringLiteral("/secure/attachment/7/a.txt")), {},
                 [done](const QString &) { done(); }, [done](const QUrl &) { done(); }, QStringLiteral("7"));
     }},
    {"a REST call of an address in the site's answer",
     [](const QUrl &url, QWidget *context, std::function<void()> done) {
         recipientsSettle(RestApi::json(RestCall(context, "GET", QUrl(url.toString(QUrl::FullyEncoded) + QStringLiteral("/rest/named")))),
                          done);
     }},
    {"the agent's language at the identity service",
     [](const QUrl &url, QWidget *context, std::function<void()> done) {
         platform::Services::current().settings->set(QStringLiteral("identityServiceURL"),
                                                     url.toString(QUrl::FullyEncoded));
         auto *api = new LanguageRestApi(context);
         recipientsSettle(api->setAgentLocale(QStringLiteral("acc-1"), QStringLiteral("de_DE")), done);
     },
     false, true},
};

QString recipientsExpand(const char *text, int p, int q)
{
    return QString::fromUtf8(text).replace(QStringLiteral("{P}"), QString::number(p)).replace(QStringLiteral("{Q}"),
                                                                                                QString::number(q));
}

constexpr char kIdentityCookie[] = "id.session";

} // namespace

class SessionRecipientsSweepTest : public SiteTest,
                                   public ::testing::WithParamInterface<std::tuple<int, int>> {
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
        delete context;
        other.stop();
        CoreDataStack::closeAll();
        SiteTest::TearDown();
    }

    QString expand(const char *text) const { return recipientsExpand(text, site.port(), other.port()); }

    // The session as a sign-in leaves it, and on a cloud the identity service's cookie beside it.
    void keepSession(const RecipientTarget &row)
    {
        CoreDataStack store;
        std::shared_ptr<UserInfo> info = store.fetchOrCreate<UserInfo>();
        info->url = expand(row.site);
        info->isLoggedIn = true;
        store.saveContext();
        services->settings().set(QStringLiteral("cloudDomainSuffix"), row.cloud ? QStringLiteral(".localhost") : QString());
        services->settings().set(QStringLiteral("identityServiceURL"), QStringLiteral("http://id.localhost:%1").arg(other.port()));

        QNetworkCookie cookie(testsite::FakeSite::kSessionCookie, QByteArray::fromStdString(session));
        cookie.setDomain(*row.cookieDomain ? QString::fromUtf8(row.cookieDomain) : QUrl(*info->url).host());
        cookie.setPath(QStringLiteral("/"));
        cookie.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(1));
        QNetworkCookie identity(kIdentityCookie, "identity-secret");
        identity.setDomain(QStringLiteral("id.localhost"));
        identity.setPath(QStringLiteral("/"));
        identity.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(1));
        platform::Services::current().http->cookieJar()->setAllCookies({cookie, identity});
    }

    bool carries(const testsite::RecordedRequest &request, const std::string &value) const
    {
        return request.header("Cookie").find(value) != std::string::npos;
    }

    testsite::FakeSite other;
    std::string session;
    QWidget *context = new QWidget;
};

// Whoever sends to an address the site names, the jar's session goes with it only to the
// stored site's origin, and the identity service's cookie only to it, on a cloud site.
TEST_P(SessionRecipientsSweepTest, TheSessionReachesOnlyTheSitesOrigin)
{
    const auto [targetIndex, callerIndex] = GetParam();
    const RecipientTarget &row = kTargets[targetIndex];
    const RecipientCaller &caller = kCallers[callerIndex];
    SCOPED_TRACE(std::string(caller.what) + " to " + row.what);
    keepSession(row);
    testsite::FakeSite &receiver = row.lands == Lands::TheSite ? site : other;
    if (row.hopsTo) {
        const std::string onward = expand(row.hopsTo).toStdString();
        receiver.routePrefix("GET", "/hop/", [onward](const testsite::RecordedRequest &request) {
            return testsite::Reply::empty(302).withHeader("Location", onward + request.target.substr(4));
        });
    }

    bool settled = false;
    caller.send(QUrl(expand(row.target)), context, [&settled] { settled = true; });
    const bool asked = QTest::qWaitFor([&] { return settled || !receiver.requests().empty(); }, 10000);
    // Whatever the caller still has on its way lands before the servers are asked.
    platform::HttpClient *http = platform::Services::current().http;
    EXPECT_TRUE(QTest::qWaitFor([&] { return http->inFlight().isEmpty(); }, 10000));
    EXPECT_TRUE(asked) << "the call neither went out nor settled";
    if (!caller.onlyToTheSite || row.lands == Lands::TheSite)
        EXPECT_FALSE(receiver.requests().empty()) << "nothing reached the server the row stands for";

    for (const testsite::RecordedRequest &request : receiver.requests()) {
        EXPECT_EQ(carries(request, session), row.getsSession) << request.target << " Cookie: " << request.header("Cookie");
        EXPECT_EQ(carries(request, kIdentityCookie), row.getsIdentityCookie) << request.target;
    }
    // The other server is never reached when the row's call goes to the site.
    if (row.lands == Lands::TheSite)
        EXPECT_TRUE(other.requests().empty());
}

std::vector<std::tuple<int, int>> recipientsRows()
{
    std::vector<std::tuple<int, int>> rows;
    for (int target = 0; target < int(std::size(kTargets)); ++target)
        for (int caller = 0; caller < int(std::size(kCallers)); ++caller)
            if (!kCallers[caller].toIdentityService || kTargets[target].identityService)
                rows.emplace_back(target, caller);
    return rows;
}

INSTANTIATE_TEST_SUITE_P(
    EveryCallerToEveryTarget, SessionRecipientsSweepTest, ::testing::ValuesIn(recipientsRows()),
    [](const ::testing::TestParamInfo<std::tuple<int, int>> &info) {
        std::string name = std::string(kCallers[std::get<1>(info.param)].what) + "_to_"
                           + kTargets[std::get<0>(info.param)].what;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

namespace {

struct MediaEndpointRow {
    const char *what;
    const char *endpoint;   // the media service the site names; "{P}" the site's port, "{Q}" the other's
    bool takesToken;
    bool reachable;   // served by one of the test's servers (plain http)
};

const MediaEndpointRow kMediaEndpoints[] = {
    {"the site's own origin", "http://desk.localhost:{P}", true, true},
    {"https elsewhere", "https://media.localhost:{Q}", true, false},
    {"plain http on the site's host at another port", "http://desk.localhost:{Q}", false, true},
    {"plain http on another host", "http://media.localhost:{Q}", false, true},
    {"the site's origin disguising another", "http://desk.localhost:{P}@media.localhost:{Q}", false, true},
};

constexpr char kReadToken[] = "read-token-4711";

} // namespace

class MediaReadTokenSweepTest : public SiteTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        SiteTest::SetUp();
        ASSERT_GT(other.start(0), 0);
        services->settings().set(QStringLiteral("cloudDomainSuffix"), QStringLiteral(".localhost"));
        CoreDataStack store;
        info = store.fetchOrCreate<UserInfo>();
        info->url = QStringLiteral("http://desk.localhost:%1").arg(site.port());
        info->isLoggedIn = true;
        store.saveContext();
    }
    void TearDown() override
    {
        delete window;
        other.stop();
        info.reset();
        CoreDataStack::closeAll();
        SiteTest::TearDown();
    }

    bool tokenAsked(const testsite::FakeSite &server) const
    {
        for (const testsite::RecordedRequest &request : server.requests())
            if (request.query.find(kReadToken) != std::string::npos)
                return true;
        return false;
    }

    testsite::FakeSite other;
    std::shared_ptr<UserInfo> info;
    QWidget *window = new QWidget;
};

// A comment's attachment picture on a cloud site is asked of the media service the site names,
// with the request's read token in its query: the token goes only over https, or to the site.
TEST_P(MediaReadTokenSweepTest, TheReadTokenGoesOnlyOverHttpsOrToTheSite)
{
    const MediaEndpointRow &row = kMediaEndpoints[GetParam()];
    SCOPED_TRACE(row.what);
    const QString endpoint = recipientsExpand(row.endpoint, site.port(), other.port());
    CommentDetailView::Media media;
    media.mediaFiles = QList<platform::Json>{platform::Json::object()
                                                 .set("attachmentId", platform::Json(10))
                                                 .set("attachmentMediaApiId", platform::Json("file-abc"))};
    media.clientId = QStringLiteral("client-1");
    media.endpointUrl = endpoint;
    media.token = QString::fromLatin1(kReadToken);
    auto *view = new CommentDetailView(QStringLiteral("<p>The photo</p><img src=\"/secure/attachment/10/photo.png\">"),
                                       media, nullptr, window, info);
    window->resize(390, 400);
    view->resize(390, 200);
    window->show();

    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Laid out, the text asks for its pictures.
    view->textDocument()->documentLayout()->documentSize();
    const bool inText = view->textDocument()->toHtml().contains(QString::fromLatin1(kReadToken));
    EXPECT_EQ(inText, row.takesToken) << "the comment's text as shown";
    if (row.takesToken && row.reachable)
        EXPECT_TRUE(QTest::qWaitFor([&] { return tokenAsked(site); }, 10000)) << "the site's own media not asked";
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->textDocument()->picturesPending() == 0; }, 10000));
    EXPECT_FALSE(tokenAsked(other)) << "the read token went over plain http to another origin";
    EXPECT_TRUE(view->textDocument()->toPlainText().contains(QStringLiteral("The photo")));
}

INSTANTIATE_TEST_SUITE_P(EveryEndpoint, MediaReadTokenSweepTest, ::testing::Range(0, int(std::size(kMediaEndpoints))),
                         [](const ::testing::TestParamInfo<int> &info) {
                             std::string name = kMediaEndpoints[info.param].what;
                             for (char &c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });
