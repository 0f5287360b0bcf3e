#include "support/SiteTest.h"

#include "platform/core/CookieJar.h"
#include "platform/core/HttpClient.h"
#include "platform/core/PlatformLog.h"
#include "platform/core/UserDefaults.h"
#include "site/CookieStore.h"
#include "site/CoreDataStack.h"
#include "site/LogFile.h"
#include "site/RestApi.h"
#include "support/KeptSession.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

namespace {

using platform::Json;

// Letters that do not compress: a site that gzips its answers must still send all of them.
std::string noise(std::size_t size)
{
    std::string out(size, ' ');
    quint32 state = 2463534242u;
    for (char &c : out) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        c = char('a' + state % 26);
    }
    return out;
}
using testsite::Reply;

class RestApiIntegrationTest : public SiteTest {
protected:
    void SetUp() override
    {
        SiteTest::SetUp();
        QFile::remove(LogFile::shared().currentLogPath());
        CoreDataStack store;
        store.fetchOrCreate<UserInfo>()->url = serverUrl();
        store.saveContext();
    }
    void TearDown() override
    {
        CoreDataStack::closeAll();
        SiteTest::TearDown();
    }
    static QString logText()
    {
        QFile file(LogFile::shared().currentLogPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    template <typename P>
    static bool settled(const P &promise)
    {
        // Generous: the twenty-megabyte answers take seconds in a debug build on a busy
        // machine, and the wait ends as soon as the promise settles.
        return QTest::qWaitFor([&] { return !promise.isPending(); }, 60000);
    }
    RestCall get(const QString &path, QObject *on = nullptr)
    {
        return RestCall(on ? on : &context, "GET", QUrl(serverUrl() + path));
    }
    QString savedCookieValue(const QString &name) const
    {
        for (const QVariant &entry : KeptSession::inKeyring(services->keychain()).value_or(QVariantList())) {
            const QVariantMap map = entry.toMap();
            if (map.value(QStringLiteral("name")).toString() == name)
                return map.value(QStringLiteral("value")).toString();
        }
        return {};
    }
    QObject context;
};

TEST_F(RestApiIntegrationTest, AnAnswerPastTheLimitFailsCleanlyAndItsBodyIsCutInTheLog)
{
    // Twenty megabytes of an error page that says what it is only at its start.
    std::string page = "<html><head><title>Proxy error</title></head><body>";
    page += noise(20 * 1024 * 1024);
    site.script("GET", "/rest/huge", Reply::html(page, 502));
    site.script("GET", "/rest/huge-ok", Reply::json("[\"" + noise(2 * 1024 * 1024) + "\"]"));

    // Unpacked, so that the client's own bound is what stops it (a packed one would meet Qt's
    // guard against packed answers first).
    RestCall huge = get(QStringLiteral("/rest/huge"));
    huge.request.header("Accept-Encoding", "identity");
    const RestPromise refused = RestApi::json(huge);
    ASSERT_TRUE(settled(refused));
    ASSERT_TRUE(refused.isRejected());
    const std::optional<platform::HttpFailure> failure = refused.error()->httpFailure();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, platform::HttpFailure::Kind::TooLarge);
    EXPECT_LE(refused.error()->json.value_or(QByteArray()).size(), platform::HttpClient::defaultBodyLimit);

    const QString log = logText();
    EXPECT_LT(log.size(), 64 * 1024) << "the log holds a few kilobytes of the body, not twenty megabytes";
    EXPECT_EQ(log.count(QStringLiteral("Proxy error")), 1) << "the body is written once";
    EXPECT_TRUE(log.contains(QStringLiteral("(cut, ")));

    // A success is bounded as well, by the client's setting.
    services->http().setBodyLimit(1024 * 1024);
    const RestPromise tooBig = RestApi::json(get(QStringLiteral("/rest/huge-ok")));
    ASSERT_TRUE(settled(tooBig));
    ASSERT_TRUE(tooBig.isRejected());
    EXPECT_EQ(tooBig.error()->httpFailure()->kind, platform::HttpFailure::Kind::TooLarge);

    // The limit is a setting of the client: within it the same answer is read.
    services->http().setBodyLimit(4 * 1024 * 1024);
    const RestPromise read = RestApi::json(get(QStringLiteral("/rest/huge-ok")));
    ASSERT_TRUE(settled(read));
    EXPECT_TRUE(read.isFulfilled());
}

TEST_F(RestApiIntegrationTest, ACallWhoseContextIsGoneSettlesAndSoDoesItsJoin)
{
    // No context at all: rejected at once, nothing sent.
    const RestPromise orphan = RestApi::json(RestCall(nullptr, "GET", QUrl(serverUrl() + QStringLiteral("/rest/a"))));
    ASSERT_FALSE(orphan.isPending());
    EXPECT_TRUE(orphan.isRejected());
    EXPECT_TRUE(site.requests().empty());

    // A context that goes while the answer is on its way.
    site.script("GET", "/rest/slow", Reply::json("{}").withDelay(300));
    auto screen = std::make_unique<QObject>();
    const RestPromise slow = RestApi::json(get(QStringLiteral("/rest/slow"), screen.get()));
    const RestPromise fast = RestApi::json(get(QStringLiteral("/rest/servicedeskapi/info")));
    const auto joined = RestPromise::allSettled({slow, fast});
    screen.reset();
    EXPECT_TRUE(slow.isRejected()) << "rejected when the context went, not when the answer comes";
    ASSERT_TRUE(settled(joined));
    const auto results = *joined.value();
    EXPECT_TRUE(results[0].error.has_value());
    EXPECT_TRUE(results[1].value.has_value());
    EXPECT_EQ(results[0].error->httpFailure()->kind, platform::HttpFailure::Kind::Cancelled);

    // A handler tied to the dead context never runs, even once the answer arrives.
    bool called = false;
    auto gone = std::make_unique<QObject>();
    RestApi::json(get(QStringLiteral("/rest/slow"), gone.get())).catchError(gone.get(), [&](const HttpErrorHandler &) {
        called = true;
    });
    gone.reset();
    QTest::qWait(400);
    EXPECT_FALSE(called);
}

TEST_F(RestApiIntegrationTest, ACookieTheSiteReplacesStaysReplacedAcrossCallsAndARestart)
{
    // A kept session with an XSRF token, as saved at sign-in.
    QNetworkCookie token("atlassian.xsrf.token", "old-token");
    token.setDomain(QStringLiteral("127.0.0.1"));
    token.setPath(QStringLiteral("/"));
    CookieStore().saveCookies({token});

    // The site rotates the token on the next answer.
    site.script("GET", "/rest/rotate", Reply::json("{}").withHeader("Set-Cookie", "atlassian.xsrf.token=new-token; Path=/"),
                1);
    const RestPromise rotated = RestApi::json(get(QStringLiteral("/rest/rotate")));
    ASSERT_TRUE(settled(rotated));
    ASSERT_TRUE(rotated.isFulfilled());
    EXPECT_EQ(savedCookieValue(QStringLiteral("atlassian.xsrf.token")), QStringLiteral("new-token"));

    // The next call restores the saved list first: the rotated value is the one sent.
    const RestPromise next = RestApi::json(get(QStringLiteral("/rest/servicedeskapi/info")));
    ASSERT_TRUE(settled(next));
    EXPECT_NE(site.requests().back().header("Cookie").find("atlassian.xsrf.token=new-token"), std::string::npos)
        << site.requests().back().header("Cookie");

    // A restart: the jar is empty and only the saved list remains.
    services->http().cookieJar()->clear();
    const RestPromise afterRestart = RestApi::json(get(QStringLiteral("/rest/servicedeskapi/info")));
    ASSERT_TRUE(settled(afterRestart));
    const std::string sent = site.requests().back().header("Cookie");
    EXPECT_NE(sent.find("atlassian.xsrf.token=new-token"), std::string::npos) << sent;
    EXPECT_EQ(sent.find("old-token"), std::string::npos) << sent;

    // Live cookies win over the saved list even when it was not rewritten (a cookie the jar
    // took from an answer of another client).
    QNetworkCookie live("atlassian.xsrf.token", "live-token");
    live.setDomain(QStringLiteral("127.0.0.1"));
    live.setPath(QStringLiteral("/"));
    services->http().cookieJar()->insertCookie(live);
    CookieStore().restoreCookies();
    const auto inJar = services->http().cookieJar()->cookiesFor(QUrl(serverUrl()));
    ASSERT_EQ(inJar.size(), 1);
    EXPECT_EQ(inJar.first().value(), "live-token");
}

TEST_F(RestApiIntegrationTest, ADownloadAppearsOnlyWhenWholeAndAccepted)
{
    Reply pdf;
    pdf.body = "%PDF-1.4 report";
    pdf.contentType = "application/pdf";
    site.script("GET", "/files/report.pdf", pdf, 1);
    site.script("GET", "/files/missing.pdf", Reply::html("<html>not here</html>", 404), 1);

    const QString folder = services->root() + QStringLiteral("/downloads");
    QDir().mkpath(folder);
    const auto got = RestApi::download(get(QStringLiteral("/files/report.pdf")), folder + QStringLiteral("/report.pdf"));
    ASSERT_TRUE(settled(got));
    ASSERT_TRUE(got.isFulfilled());
    QFile file(*got.value());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "%PDF-1.4 report");

    const auto missing = RestApi::download(get(QStringLiteral("/files/missing.pdf")), folder + QStringLiteral("/missing.pdf"));
    ASSERT_TRUE(settled(missing));
    EXPECT_TRUE(missing.isRejected());
    EXPECT_EQ(missing.error()->statusCode, 404);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("report.pdf")})
        << "neither the error page nor a partial file is left";
}

// The site's sign-in form where a file was asked is the site saying the session ended: the
// download fails as a REST call whose session ended does (401, with the session), and leaves
// nothing; without a session of the call's own it is a page of the wrong type.
TEST_F(RestApiIntegrationTest, ADownloadAnsweredWithTheSignInPageFailsAsAnEndedSession)
{
    site.signInPageWithoutSession("/files/");
    const QString folder = services->root() + QStringLiteral("/downloads");
    QDir().mkpath(folder);
    for (const bool withSession : {true, false}) {
        SCOPED_TRACE(withSession);
        RestCall call = get(QStringLiteral("/files/report.pdf"));
        call.withSession = withSession;
        const auto answer = RestApi::download(call, folder + QStringLiteral("/report.pdf"));
        ASSERT_TRUE(settled(answer));
        ASSERT_TRUE(answer.isRejected());
        EXPECT_EQ(answer.error()->statusCode, withSession ? std::optional<int>(401) : std::optional<int>(200));
        EXPECT_EQ(answer.error()->sentTo, withSession ? HttpErrorHandler::SentTo::SiteWithSession
                                                    : HttpErrorHandler::SentTo::SiteWithoutSession);
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
    EXPECT_EQ(site.requestsTo("/login.jsp").size(), 2u) << "the redirect was followed to the form";
}

TEST_F(RestApiIntegrationTest, TheStoreAndKeychainLinesReachTheLogFileCleanedOfSecrets)
{
    LogFile::shared().setCapturesQtMessages(true);
    qCWarning(lcPlatformKeychain).noquote() << "Keychain job timed out; Cookie: JSESSIONID=s3cr3t-session";
    LogFile::shared().setCapturesQtMessages(false);
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("kelvaron.platform.keychain"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Keychain job timed out")));
    EXPECT_FALSE(log.contains(QStringLiteral("s3cr3t-session")));
}

} // namespace
