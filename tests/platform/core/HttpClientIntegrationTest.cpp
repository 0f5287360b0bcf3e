#include "platform/core/CookieJar.h"
#include "platform/core/HttpClient.h"
#include "platform/core/ManualClock.h"
#include "platform/core/UrlBuilder.h"

#include "BodyCuts.h"
#include "FakeSite.h"
#include "UrlText.h"

#include <QFile>
#include <QLoggingCategory>
#include <QNetworkCookie>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using platform::CookieJar;
using platform::HttpClient;
using platform::HttpFailure;
using platform::HttpRequest;
using platform::HttpResponse;
using platform::UrlBuilder;
using testsite::RecordedRequest;
using testsite::Reply;

namespace {

struct Outcome {
    bool settled = false;
    std::optional<HttpResponse> response;
    std::optional<HttpFailure> failure;
};

std::string str(const QByteArray &bytes) { return bytes.toStdString(); }
std::string str(const QString &text) { return text.toStdString(); }

class HttpClientIntegrationTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_GT(site.start(0), 0); }

    QUrl url(const std::string &path, const std::string &host = "127.0.0.1") const
    {
        return QUrl::fromEncoded(QByteArray::fromStdString(site.url(host) + path), QUrl::StrictMode);
    }

    HttpRequest get(const std::string &path, const std::string &host = "127.0.0.1") const
    {
        HttpRequest request;
        request.url = url(path, host);
        return request;
    }

    // Follows the promise through context-bound callbacks, as product code does; the outcome
    // is shared so that a callback arriving after a failed wait has somewhere to write.
    std::shared_ptr<Outcome> track(const HttpClient::Reply &reply)
    {
        auto outcome = std::make_shared<Outcome>();
        reply.done(&context, [outcome](const HttpResponse &r) { outcome->response = r; outcome->settled = true; })
            .catchError(&context, [outcome](const HttpFailure &f) { outcome->failure = f; outcome->settled = true; });
        return outcome;
    }

    Outcome await(const HttpClient::Reply &reply, int ms = 0)
    {
        const auto outcome = track(reply);
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome->settled; }, ms > 0 ? ms : waitMs)) << "the request never settled";
        return *outcome;
    }
    // How long a request may take; a polled wait moves a body read from this thread a chunk
    // per poll, so megabytes take seconds.
    int waitMs = 10000;

    HttpResponse fulfilled(const HttpRequest &request)
    {
        const Outcome outcome = await(client.send(request));
        EXPECT_TRUE(outcome.response) << (outcome.failure ? str(outcome.failure->message) : std::string("pending"));
        return outcome.response.value_or(HttpResponse{});
    }

    HttpFailure rejected(const HttpRequest &request)
    {
        const Outcome outcome = await(client.send(request));
        EXPECT_TRUE(outcome.failure) << "expected a failure, got status "
                                     << (outcome.response ? outcome.response->status : -1);
        return outcome.failure.value_or(HttpFailure{});
    }

    RecordedRequest last() const
    {
        const auto all = site.requests();
        return all.empty() ? RecordedRequest{} : all.back();
    }

    testsite::FakeSite site;
    QObject context;
    HttpClient client;
};

TEST_F(HttpClientIntegrationTest, GetsAndPostsJsonWithHeadersAndQuery)
{
    site.route("GET", "/api/items", [](const RecordedRequest &) {
        return Reply::json(R"({"items":[{"id":7,"name":"Printer"}]})").withHeader("X-Total", "1");
    });
    site.route("POST", "/api/items", [](const RecordedRequest &r) { return Reply::json(r.body, 201); });

    HttpRequest list = get("/api/items");
    list.query = {{QStringLiteral("q"), QStringLiteral("C++ & more")}, {QStringLiteral("page"), QStringLiteral("2")}};
    list.header("X-Client", "kelvaron");
    const HttpResponse listed = fulfilled(list);
    EXPECT_EQ(listed.status, 200);
    EXPECT_EQ(listed.header("x-total"), "1");
    EXPECT_EQ(listed.json()["items"][0]["name"].stringValue(), QStringLiteral("Printer"));
    EXPECT_EQ(last().method, "GET");
    EXPECT_EQ(last().target, "/api/items?q=C%2B%2B%20%26%20more&page=2");
    EXPECT_EQ(last().header("X-Client"), "kelvaron");

    HttpRequest create;
    create.method = "POST";
    create.url = url("/api/items");
    create.body = HttpRequest::Body::Json;
    create.json = platform::Json::object();
    create.json.set(QStringLiteral("name"), QString::fromUtf8("Dr\xC3\xBC" "cker \"A\""));
    const HttpResponse created = fulfilled(create);
    EXPECT_EQ(created.status, 201);
    EXPECT_EQ(created.json()["name"].stringValue(), QString::fromUtf8("Dr\xC3\xBC" "cker \"A\""));
    EXPECT_EQ(last().method, "POST");
    EXPECT_EQ(last().header("Content-Type"), "application/json");
    EXPECT_EQ(last().body, str(create.json.dump()));
}

TEST_F(HttpClientIntegrationTest, FormFieldsArriveAsTyped)
{
    site.route("POST", "/form", [](const RecordedRequest &) { return Reply::json("{}"); });
    const QList<QPair<QString, QString>> fields = {
        {QStringLiteral("summary"), QStringLiteral("C++ & R&D = 100% done?")},
        {QStringLiteral("e mail"), QStringLiteral("a+b@example.com")},
        {QStringLiteral("city"), QString::fromUtf8("K\xC3\xB6ln \xE2\x82\xAC")},
        {QStringLiteral("empty"), QString()},
    };
    HttpRequest request;
    request.method = "POST";
    request.url = url("/form");
    request.body = HttpRequest::Body::Form;
    request.form = fields;
    fulfilled(request);

    const RecordedRequest received = last();
    EXPECT_EQ(received.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(received.body, "summary=C%2B%2B+%26+R%26D+%3D+100%25+done%3F&e+mail=a%2Bb%40example.com"
                             "&city=K%C3%B6ln+%E2%82%AC&empty=");
    const auto decoded = testsite::UrlText::formFields(received.body);
    ASSERT_EQ(decoded.size(), size_t(fields.size()));
    for (qsizetype i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(decoded[i].first, fields[i].first.toStdString());
        EXPECT_EQ(decoded[i].second, fields[i].second.toStdString());
    }
}

TEST_F(HttpClientIntegrationTest, MultipartStreamsAFileFromDiskAndReportsProgressToTheEnd)
{
    site.route("POST", "/upload", [](const RecordedRequest &) { return Reply::json(R"({"ok":true})"); });
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("screen shot.png"));
    QByteArray content;
    for (int i = 0; content.size() < 1024 * 1024; ++i)
        content += QByteArray::number(i) + '\n' + char(i % 256);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QList<QPair<qint64, qint64>> progress;
    QObject progressContext;
    HttpRequest request;
    request.method = "POST";
    request.url = url("/upload");
    request.body = HttpRequest::Body::Multipart;
    request.parts = {
        {"comment", {}, {}, QByteArray("first line\r\nsecond \"quoted\""), "text/plain; charset=utf-8"},
        {"file", QString::fromUtf8("r\xC3\xA9sum\xC3\xA9 \"1\".png"), path, {}, "image/png"},
        {"other", {}, path, {}, {}},
    };
    request.progressContext = &progressContext;
    request.onUploadProgress = [&](qint64 sent, qint64 total) { progress.append({sent, total}); };
    fulfilled(request);

    const RecordedRequest received = last();
    const std::string contentType = received.header("Content-Type");
    ASSERT_EQ(contentType.rfind("multipart/form-data; boundary=", 0), 0u) << contentType;
    std::string boundary = contentType.substr(contentType.find('=') + 1);
    if (boundary.size() > 1 && boundary.front() == '"' && boundary.back() == '"')
        boundary = boundary.substr(1, boundary.size() - 2);
    const std::string body = received.body;
    const std::string file = content.toStdString();
    EXPECT_NE(body.find("Content-Disposition: form-data; name=\"comment\"\r\n"
                        "Content-Type: text/plain; charset=utf-8\r\n\r\nfirst line\r\nsecond \"quoted\"\r\n--" + boundary),
              std::string::npos);
    EXPECT_NE(body.find("Content-Disposition: form-data; name=\"file\"; filename=\"r\xC3\xA9sum\xC3\xA9 %221%22.png\"\r\n"
                        "Content-Type: image/png\r\n\r\n" + file + "\r\n--" + boundary),
              std::string::npos) << "the file arrives byte for byte";
    EXPECT_NE(body.find("Content-Disposition: form-data; name=\"other\"; filename=\"screen shot.png\"\r\n"
                        "Content-Type: application/octet-stream\r\n\r\n" + file + "\r\n--" + boundary + "--"),
              std::string::npos);

    ASSERT_FALSE(progress.isEmpty());
    const qint64 total = qint64(body.size());
    EXPECT_EQ(received.header("Content-Length"), std::to_string(total));
    for (qsizetype i = 0; i < progress.size(); ++i) {
        EXPECT_EQ(progress[i].second, total) << "report " << i;
        if (i > 0) {
            EXPECT_GE(progress[i].first, progress[i - 1].first) << "report " << i;
        }
    }
    EXPECT_EQ(progress.last(), qMakePair(total, total)) << "the last report is the whole body, not Qt's (0, 0)";
    EXPECT_GT(progress.size(), 1) << "a 2 MB body is reported on the way";
}

TEST_F(HttpClientIntegrationTest, AMissingFilePartFailsWithoutSending)
{
    HttpRequest request;
    request.method = "POST";
    request.url = url("/upload");
    request.body = HttpRequest::Body::Multipart;
    request.parts = {{"file", {}, QStringLiteral("/nonexistent/kelvaron/file.bin"), {}, {}}};
    const HttpFailure failure = rejected(request);
    EXPECT_EQ(failure.kind, HttpFailure::Kind::Network);
    EXPECT_EQ(failure.response.status, 0);
    EXPECT_TRUE(site.requests().empty());
}

TEST_F(HttpClientIntegrationTest, AHostFilterRefusesOtherHostsAsNotFoundWithoutALookup)
{
    site.route("GET", "/ok", [](const RecordedRequest &) { return Reply::json("{}"); });
    client.setHostFilter(&HttpClient::isLoopbackHost);
    EXPECT_EQ(fulfilled(get("/ok")).status, 200) << "loopback stays reachable";

    HttpRequest outside;
    outside.url = QUrl(QStringLiteral("https://desk.example.com/rest/servicedeskapi/info"));
    const HttpFailure failure = rejected(outside);
    EXPECT_EQ(failure.networkError, QNetworkReply::HostNotFoundError);
    EXPECT_EQ(failure.response.status, 0);

    const struct {
        const char *host;
        bool loopback;
    } hosts[] = {{"127.0.0.1", true}, {"127.8.9.1", true}, {"::1", true}, {"localhost", true},
                 {"desk.localhost", true}, {"10.0.0.1", false}, {"localhost.example.com", false},
                 {"desk.example.com", false}};
    for (const auto &h : hosts)
        EXPECT_EQ(HttpClient::isLoopbackHost(QString::fromLatin1(h.host)), h.loopback) << h.host;
}

TEST_F(HttpClientIntegrationTest, StatusesOutsideTheAcceptedOnesRejectWithTheWholeAnswer)
{
    site.route("GET", "/missing", [](const RecordedRequest &) {
        return Reply::json(R"({"error":"No such request"})", 404).withHeader("X-Trace", "t-1");
    });
    site.route("GET", "/broken", [](const RecordedRequest &) { return Reply::html("<h1>Oops</h1>", 500); });
    site.route("GET", "/gone", [](const RecordedRequest &) { return Reply::empty(410); });
    site.route("GET", "/moved", [](const RecordedRequest &) { return Reply::empty(304); });

    struct Case {
        std::string path;
        int status;
        QByteArray body;
    };
    const std::vector<Case> cases = {
        {"/missing", 404, R"({"error":"No such request"})"},
        {"/broken", 500, "<h1>Oops</h1>"},
        {"/gone", 410, ""},
        {"/moved", 304, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const HttpFailure failure = rejected(get(c.path));
        EXPECT_EQ(failure.kind, HttpFailure::Kind::Status);
        EXPECT_EQ(failure.response.status, c.status);
        EXPECT_EQ(failure.response.body, c.body);
        EXPECT_EQ(failure.method, "GET");
        EXPECT_EQ(failure.requestUrl, url(c.path));
    }
    const HttpFailure missing = rejected(get("/missing"));
    EXPECT_EQ(missing.response.header("X-Trace"), "t-1");
    EXPECT_EQ(missing.response.json()["error"].stringValue(), QStringLiteral("No such request"));

    // A request that expects a 404 takes it as its answer, and may refuse a 200.
    HttpRequest lookup = get("/missing");
    lookup.acceptStatus = [](int status) { return status == 404; };
    EXPECT_EQ(fulfilled(lookup).status, 404);
    site.route("GET", "/ok", [](const RecordedRequest &) { return Reply::json("{}"); });
    HttpRequest strict = get("/ok");
    strict.acceptStatus = [](int status) { return status == 204; };
    EXPECT_EQ(rejected(strict).kind, HttpFailure::Kind::Status);
}

TEST_F(HttpClientIntegrationTest, ContentTypeIsCheckedWhenAsked)
{
    site.route("GET", "/json", [](const RecordedRequest &) {
        Reply reply = Reply::json("{}");
        reply.contentType = "Application/JSON; charset=utf-8";
        return reply;
    });
    site.route("GET", "/login-page", [](const RecordedRequest &) { return Reply::html("<form>Sign in</form>"); });
    site.route("GET", "/jsonish", [](const RecordedRequest &) {
        Reply reply = Reply::json("{}");
        reply.contentType = "application/json-seq";
        return reply;
    });
    site.route("GET", "/nothing", [](const RecordedRequest &) { return Reply::empty(204); });

    auto expecting = [&](const std::string &path, QList<QByteArray> types) {
        HttpRequest request = get(path);
        request.acceptContentTypes = std::move(types);
        return request;
    };
    EXPECT_EQ(fulfilled(expecting("/json", {"application/json"})).status, 200);
    EXPECT_EQ(last().header("Accept"), "application/json");
    EXPECT_EQ(fulfilled(expecting("/login-page", {"application/json", "text/*"})).status, 200);
    EXPECT_EQ(last().header("Accept"), "application/json, text/*");
    EXPECT_EQ(fulfilled(expecting("/nothing", {"application/json"})).status, 204);

    // A sign-in page where JSON was expected: what a lapsed session looks like.
    const HttpFailure html = rejected(expecting("/login-page", {"application/json"}));
    EXPECT_EQ(html.kind, HttpFailure::Kind::ContentType);
    EXPECT_EQ(html.response.status, 200);
    EXPECT_EQ(html.response.body, "<form>Sign in</form>");
    EXPECT_EQ(rejected(expecting("/jsonish", {"application/json"})).kind, HttpFailure::Kind::ContentType);

    // The caller's own Accept wins.
    HttpRequest own = expecting("/json", {"application/json"});
    own.header("Accept", "application/json;q=1, */*;q=0.1");
    fulfilled(own);
    EXPECT_EQ(last().header("Accept"), "application/json;q=1, */*;q=0.1");
}

TEST_F(HttpClientIntegrationTest, AHangingSiteTimesOutAndADroppedConnectionIsANetworkFailure)
{
    site.script("GET", "/hang", Reply{.hang = true});
    site.script("GET", "/drop", Reply{.drop = true});

    HttpRequest slow = get("/hang");
    slow.timeoutMs = 300;
    const HttpFailure timedOut = rejected(slow);
    EXPECT_EQ(timedOut.kind, HttpFailure::Kind::TimedOut) << "not Cancelled: nobody cancelled it";
    EXPECT_EQ(timedOut.response.status, 0);
    EXPECT_TRUE(client.inFlight().isEmpty());

    const HttpFailure dropped = rejected(get("/drop"));
    EXPECT_EQ(dropped.kind, HttpFailure::Kind::Network);
    EXPECT_EQ(dropped.networkError, QNetworkReply::RemoteHostClosedError);
    EXPECT_EQ(dropped.response.status, 0);

    // A slow answer inside the time-out is an answer.
    site.script("GET", "/late", Reply::json(R"({"late":true})").withDelay(200));
    HttpRequest late = get("/late");
    late.timeoutMs = 5000;
    EXPECT_TRUE(fulfilled(late).json()["late"].boolValue());
}

// A request whose time without transfer a clock of its own keeps runs out only as that clock
// moves: a hang and a stalled body wait for it whatever the real time, and end as timed out
// once it has moved past the limit since the last transfer; an answer on time is an answer.
TEST_F(HttpClientIntegrationTest, ATimeLimitKeptByAGivenClockRunsOutOnlyAsThatClockMoves)
{
    struct Case {
        const char *what;
        Reply reply;
        std::optional<int> status;
    };
    const Case cases[] = {
        {"a hang", Reply{.hang = true}, std::nullopt},
        {"a status line, then a stalled body", Reply{.body = R"({"issueKey":"SD-7"})", .stallBody = true}, 200},
        {"an answer on time", Reply::json(R"({"issueKey":"SD-7"})"), 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        site.clearScripts();
        site.clearRequests();
        site.script("POST", "/create", c.reply);
        platform::ManualClock limitClock;
        HttpRequest post = get("/create");
        post.method = "POST";
        post.timeoutMs = 300;
        post.transferClock = &limitClock;
        const auto outcome = track(client.send(post));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !site.requestsTo("/create").empty(); }, 5000));
        if (c.reply.hang || c.reply.stallBody) {
            // Far past the limit in real time, short of it on the clock: still on its way.
            QTest::qWait(400);
            limitClock.advance(299);
            QTest::qWait(0);
            EXPECT_FALSE(outcome->settled) << "ended before its clock ran out";
            ASSERT_TRUE(QTest::qWaitFor([&] {
                limitClock.advance(30);
                return outcome->settled;
            }, 5000));
            ASSERT_TRUE(outcome->failure);
            EXPECT_EQ(outcome->failure->kind, HttpFailure::Kind::TimedOut);
            EXPECT_EQ(outcome->failure->response.status, c.status.value_or(0));
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return outcome->settled; }, 5000));
            ASSERT_TRUE(outcome->response) << "an answer on time";
        }
        EXPECT_TRUE(client.inFlight().isEmpty());
    }
}

TEST_F(HttpClientIntegrationTest, AStatusLineWithoutItsWholeBodyIsNoAnswerThatWasJudged)
{
    // An error status too: Qt may end it as its status alone when the connection closes
    // mid-body, but a refusal whose reasons never arrived is no refusal.
    for (const int status : {200, 403, 404, 500}) {
        SCOPED_TRACE(status);
        site.script("GET", "/cut", Reply{.status = status, .body = R"({"errorMessage":"never whole"})", .cutBody = true});
        const HttpFailure cut = rejected(get("/cut"));
        EXPECT_EQ(cut.kind, HttpFailure::Kind::Network);
        EXPECT_EQ(cut.response.status, status) << "the status line arrived";
        site.clearScripts();
    }

    site.script("GET", "/stall", Reply{.body = R"({"issueKey":"SD-7"})", .stallBody = true});

    HttpRequest slow = get("/stall");
    slow.timeoutMs = 300;
    const HttpFailure stalled = rejected(slow);
    EXPECT_EQ(stalled.kind, HttpFailure::Kind::TimedOut);
    EXPECT_EQ(stalled.response.status, 200);
}

// A write goes once, with a body or without: when its connection drops, before the answer
// or while the body is still on its way, it fails, and only the user sends it again; so does
// one whose connection drops on the way to where a 307 sent it. A read may still be asked
// again on a fresh connection.
class BodyDropTest : public HttpClientIntegrationTest {
protected:
    struct Case {
        const char *what;
        std::string path;
        // None: the connection is cut while the body is on its way.
        std::optional<Reply> reply;
        HttpRequest::Body body;
        QByteArray method = "POST";
    };

    void SetUp() override
    {
        HttpClientIntegrationTest::SetUp();
        waitMs = 60000;
        ASSERT_TRUE(dir.isValid());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(6 * 1024 * 1024, 's'));
    }

    void expectSentOnceThenAgainByTheCaller(const Case &c)
    {
        SCOPED_TRACE(c.what);
        const std::string method = c.method.toStdString();
        site.route(method, c.path, [](const RecordedRequest &) { return Reply::json(R"({"kept":true})"); });
        const bool moved = c.path.starts_with("/moved");
        if (moved)
            site.route("POST", "/moved", [c](const RecordedRequest &) {
                return Reply::empty(307).withHeader("Location", c.path);
            });
        if (c.reply)
            site.script(method, c.path, *c.reply, 1);
        else
            testsite::BodyCuts::cutNext(site, method, c.path);
        HttpRequest request;
        request.method = c.method;
        request.url = url(c.path);
        request.body = c.body;
        request.json = platform::Json::object().set("body", platform::Json(QStringLiteral("once")));
        request.form = {{QStringLiteral("body"), QStringLiteral("once")}};
        request.parts = {{"file", {}, path, {}, "application/octet-stream"}};
        if (moved)
            request.url = url("/moved");
        const HttpFailure failure = rejected(request);
        EXPECT_EQ(failure.kind, HttpFailure::Kind::Network);
        // A connection closed while the body is still going may reach the socket as a reset,
        // which Qt names an unknown network error: either way the connection dropped.
        EXPECT_TRUE(failure.networkError == QNetworkReply::RemoteHostClosedError
                    || failure.networkError == QNetworkReply::UnknownNetworkError)
            << failure.networkError;
        EXPECT_EQ(site.requestsTo(c.path).size(), 1u) << "sent once";
        EXPECT_EQ(site.scriptsLeft(), 0);
        // Sent again by the caller, it goes, the whole body after a redirect too.
        EXPECT_EQ(fulfilled(request).status, 200);
        const auto received = site.requestsTo(c.path);
        ASSERT_EQ(received.size(), 2u);
        if (c.body == HttpRequest::Body::Multipart)
            EXPECT_GT(received[1].body.size(), std::size_t(6 * 1024 * 1024));
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scan.bin"));
};

TEST_F(BodyDropTest, ABodyCutOnItsWayIsNotSentAgain)
{
    expectSentOnceThenAgainByTheCaller({"a file cut on its way", "/upload", std::nullopt, HttpRequest::Body::Multipart});
    expectSentOnceThenAgainByTheCaller(
        {"a file cut on its way after a 307", "/moved/upload", std::nullopt, HttpRequest::Body::Multipart});

    site.script("GET", "/list", Reply{.drop = true}, 1);
    site.route("GET", "/list", [](const RecordedRequest &) { return Reply::json("[]"); });
    EXPECT_EQ(fulfilled(get("/list")).status, 200) << "a request without a body is asked again";
}

// The network layer would send a write again on a new connection once its connection dropped
// before the answer, though the site may have taken it: a comment posted twice. A write with
// no body at all is no different.
TEST_F(BodyDropTest, AWholeBodyDroppedBeforeTheAnswerIsNotSentAgain)
{
    const Case cases[] = {
        {"JSON dropped once it arrived", "/comment", Reply{.drop = true}, HttpRequest::Body::Json},
        {"a form dropped once it arrived", "/form", Reply{.drop = true}, HttpRequest::Body::Form},
        {"a file dropped once it arrived", "/attach", Reply{.drop = true}, HttpRequest::Body::Multipart},
        {"JSON put, dropped", "/share", Reply{.drop = true}, HttpRequest::Body::Json, "PUT"},
        {"a POST without a body, dropped", "/approve", Reply{.drop = true}, HttpRequest::Body::None},
        {"a PUT without a body, dropped", "/notification", Reply{.drop = true}, HttpRequest::Body::None, "PUT"},
        {"a DELETE, dropped", "/participant", Reply{.drop = true}, HttpRequest::Body::None, "DELETE"},
        {"a DELETE with a body, dropped", "/participants", Reply{.drop = true}, HttpRequest::Body::Json, "DELETE"},
    };
    for (const Case &c : cases)
        expectSentOnceThenAgainByTheCaller(c);
}

TEST_F(HttpClientIntegrationTest, NothingListeningIsANetworkFailure)
{
    const QUrl target = url("/x");
    site.stop();
    HttpRequest request;
    request.url = target;
    const HttpFailure failure = rejected(request);
    EXPECT_EQ(failure.kind, HttpFailure::Kind::Network);
    EXPECT_EQ(failure.networkError, QNetworkReply::ConnectionRefusedError);
}

TEST_F(HttpClientIntegrationTest, CancelsTheMatchingRequestsOnlyAndThenAll)
{
    for (const char *path : {"/items/create/a", "/items/create/b", "/items/list"}) {
        site.script("POST", path, Reply{.hang = true});
        site.script("GET", path, Reply{.hang = true});
    }
    auto post = [&](const std::string &path) {
        HttpRequest request;
        request.method = "POST";
        request.url = url(path);
        request.body = HttpRequest::Body::Json;
        request.json = platform::Json::object();
        return request;
    };
    const auto createA = track(client.send(post("/items/create/a")));
    const auto createGet = track(client.send(get("/items/create/b")));
    const auto listPost = track(client.send(post("/items/list")));

    const QList<HttpClient::InFlight> flying = client.inFlight();
    ASSERT_EQ(flying.size(), 3);
    EXPECT_EQ(flying[0].method, "POST");
    EXPECT_EQ(flying[0].url, url("/items/create/a"));
    EXPECT_EQ(flying[1].method, "GET");
    EXPECT_EQ(flying[2].url, url("/items/list"));
    EXPECT_LT(flying[0].id, flying[1].id);
    // Cancel only once the site really holds all three.
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.requests().size() == 3; }, 5000));

    const int cancelled = client.cancelWhere([](const HttpClient::InFlight &r) {
        return r.method == "POST" && r.url.path().contains(u"/create/");
    });
    EXPECT_EQ(cancelled, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return createA->settled; }, 5000));
    ASSERT_TRUE(createA->failure);
    EXPECT_EQ(createA->failure->kind, HttpFailure::Kind::Cancelled);
    EXPECT_EQ(createA->failure->method, "POST");
    QTest::qWait(0);  // let any wrongly settled promise deliver
    EXPECT_FALSE(createGet->settled);
    EXPECT_FALSE(listPost->settled);
    ASSERT_EQ(client.inFlight().size(), 2);
    EXPECT_EQ(client.inFlight()[0].url, url("/items/create/b"));

    EXPECT_EQ(client.cancelAll(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return createGet->settled && listPost->settled; }, 5000));
    EXPECT_EQ(createGet->failure->kind, HttpFailure::Kind::Cancelled);
    EXPECT_EQ(listPost->failure->kind, HttpFailure::Kind::Cancelled);
    EXPECT_TRUE(client.inFlight().isEmpty());
    EXPECT_EQ(client.cancelAll(), 0);
}

TEST_F(HttpClientIntegrationTest, ADestroyedClientCancelsWhatItHadInFlight)
{
    site.script("GET", "/hang", Reply{.hang = true});
    auto owned = std::make_unique<HttpClient>();
    const auto outcome = track(owned->send(get("/hang")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.requests().size() == 1; }, 5000));
    owned.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome->settled; }, 5000));
    EXPECT_EQ(outcome->failure->kind, HttpFailure::Kind::Cancelled);
}

TEST_F(HttpClientIntegrationTest, RedirectsAreFollowedUnlessTheRequestSaysNot)
{
    site.route("GET", "/old", [](const RecordedRequest &) {
        Reply reply = Reply::empty(302);
        reply.headers.emplace_back("Location", "/new%20place?x=1");
        return reply;
    });
    site.route("GET", "/new place", [](const RecordedRequest &) { return Reply::json(R"({"here":true})"); });

    const HttpResponse followed = fulfilled(get("/old"));
    EXPECT_EQ(followed.status, 200);
    EXPECT_EQ(followed.url, url("/new%20place?x=1"));
    EXPECT_EQ(last().target, "/new%20place?x=1");

    HttpRequest manual = get("/old");
    manual.followRedirects = false;
    manual.acceptStatus = [](int status) { return status == 302; };
    const HttpResponse redirect = fulfilled(manual);
    EXPECT_EQ(redirect.header("Location"), "/new%20place?x=1");
    EXPECT_EQ(last().path, "/old");
}

// Each redirect of a chain is followed once: every address on the way hears of the request
// once, a body goes once to each, and the answer is the last address's.
TEST_F(HttpClientIntegrationTest, AChainOfRedirectsGoesOnceToEachAddress)
{
    struct Case {
        QByteArray method;
        int status;
    };
    for (const Case &c : {Case{"GET", 302}, Case{"POST", 307}}) {
        SCOPED_TRACE(c.method.toStdString());
        site.clearRequests();
        const std::string method = c.method.toStdString();
        for (int hop = 1; hop <= 3; ++hop) {
            site.route(method, "/hop/" + std::to_string(hop), [hop, status = c.status](const RecordedRequest &) {
                return Reply::empty(status).withHeader("Location", "/hop/" + std::to_string(hop + 1));
            });
        }
        site.route(method, "/hop/4", [](const RecordedRequest &) { return Reply::json(R"({"landed":true})"); });
        HttpRequest request = get("/hop/1");
        request.method = c.method;
        if (c.method == "POST") {
            request.body = HttpRequest::Body::Form;
            request.form = {{QStringLiteral("summary"), QStringLiteral("Printer")}};
        }
        const HttpResponse landed = fulfilled(request);
        EXPECT_EQ(landed.url, url("/hop/4"));
        EXPECT_TRUE(landed.json()["landed"].boolValue());
        const std::vector<RecordedRequest> received = site.requests();
        ASSERT_EQ(received.size(), 4u);
        for (int hop = 1; hop <= 4; ++hop) {
            EXPECT_EQ(received[hop - 1].target, "/hop/" + std::to_string(hop));
            EXPECT_EQ(received[hop - 1].method, method);
            EXPECT_EQ(received[hop - 1].body, c.method == "POST" ? "summary=Printer" : "");
        }
    }
}

// Qt sends a redirected request on with every header it had, and with the first address's
// cookies when the jar has none for the next: only a request that carries nothing of the
// user's leaves its origin (scheme, host and port).
TEST_F(HttpClientIntegrationTest, ARedirectLeavesTheOriginOnlyWithNothingOfTheUsers)
{
    testsite::FakeSite other;
    ASSERT_GT(other.start(0), 0);
    for (const char *method : {"GET", "POST"})
        other.route(method, "/landed", [](const RecordedRequest &) { return Reply::json(R"({"landed":"there"})"); });
    for (const char *method : {"GET", "POST"})
        site.route(method, "/landed", [](const RecordedRequest &) { return Reply::json(R"({"landed":"here"})"); });
    const auto moved = [this](const QByteArray &method, int status, const std::string &location) {
        site.script(method.toStdString(), "/moved", Reply::empty(status).withHeader("Location", location), 1);
    };
    const std::string elsewhere = other.url() + "/landed";
    const std::string otherHost = site.url("localhost") + "/landed";   // same port, another host
    const std::string otherScheme = "https://127.0.0.1:" + std::to_string(site.port()) + "/landed";
    const QUrl siteUrl = url("/");

    struct Case {
        const char *what;
        QByteArray method;
        int status;
        std::string location;
        std::function<void(HttpRequest &)> prepare;
        const char *landed;   // where the answer came from; nullptr: refused
    };
    const auto none = [](HttpRequest &) {};
    const auto cookieHeader = [](HttpRequest &r) { r.header("Cookie", "JSESSIONID=ended"); };
    const auto token = [](HttpRequest &r) { r.header("authorization", "JWT abc"); };
    const auto jarSession = [this, siteUrl](HttpRequest &) {
        client.cookieJar()->setCookiesFromUrl({QNetworkCookie("JSESSIONID", "live")}, siteUrl);
    };
    const auto form = [](HttpRequest &r) {
        r.body = HttpRequest::Body::Form;
        r.form = {{QStringLiteral("summary"), QStringLiteral("Printer")}};
    };
    const std::vector<Case> cases = {
        {"relative, same origin, with the session", "GET", 302, "/landed", jarSession, "here"},
        {"absolute, same origin, with a token", "GET", 301, url("/landed").toString().toStdString(), token, "here"},
        {"nothing of the user's, another port", "GET", 302, elsewhere, none, "there"},
        {"a Cookie header, another port", "GET", 302, elsewhere, cookieHeader, nullptr},
        {"a token, another port", "GET", 307, elsewhere, token, nullptr},
        {"a token, another host on the same port", "GET", 302, otherHost, token, nullptr},
        {"a Cookie header, the same host over another scheme", "GET", 302, otherScheme, cookieHeader, nullptr},
        {"the jar's session, another port", "GET", 302, elsewhere, jarSession, nullptr},
        {"a body, another port", "POST", 307, elsewhere, form, nullptr},
        {"a body after a 303, another port", "POST", 303, elsewhere, form, nullptr},
        {"a body, same origin", "POST", 307, "/landed", form, "here"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        client.cookieJar()->clear();
        site.clearRequests();
        other.clearRequests();
        moved(c.method, c.status, c.location);
        HttpRequest request = get("/moved");
        request.method = c.method;
        c.prepare(request);
        const Outcome outcome = await(client.send(request));
        if (c.landed) {
            ASSERT_TRUE(outcome.response) << (outcome.failure ? str(outcome.failure->message) : std::string());
            EXPECT_EQ(outcome.response->json()["landed"].stringValue(), QString::fromLatin1(c.landed));
            if (std::string(c.landed) == "there") {
                ASSERT_EQ(other.requests().size(), 1u);
                EXPECT_EQ(other.requests()[0].header("Cookie"), "");
                EXPECT_EQ(other.requests()[0].header("Authorization"), "");
            }
            continue;
        }
        ASSERT_TRUE(outcome.failure) << "followed to " << str(outcome.response->url.toString());
        EXPECT_EQ(outcome.failure->kind, HttpFailure::Kind::Network);
        EXPECT_EQ(outcome.failure->networkError, QNetworkReply::InsecureRedirectError);
        EXPECT_EQ(outcome.failure->response.status, c.status) << "the failure keeps the redirect answer";
        EXPECT_TRUE(other.requests().empty()) << "the other site heard of the request";
        ASSERT_EQ(site.requests().size(), 1u) << "the request went on";
        EXPECT_EQ(site.requests()[0].header("Host"), "127.0.0.1:" + std::to_string(site.port()));
    }
    EXPECT_EQ(site.scriptsLeft(), 0);
}

// A site that sends a request round in circles gets a failure, not a hang, after twenty
// redirects at the most, as browsers allow.
TEST_F(HttpClientIntegrationTest, ARedirectLoopEndsAsAFailure)
{
    site.route("GET", "/loop", [](const RecordedRequest &r) {
        return Reply::empty(302).withHeader("Location", "/loop?n=" + std::to_string(r.query.size()));
    });
    const HttpFailure failure = rejected(get("/loop"));
    EXPECT_EQ(failure.kind, HttpFailure::Kind::Network);
    EXPECT_EQ(failure.networkError, QNetworkReply::TooManyRedirectsError) << str(failure.message);
    EXPECT_NE(failure.response.status, 200);
    EXPECT_GE(site.requestsTo("/loop").size(), 2u);
    EXPECT_LE(site.requestsTo("/loop").size(), 21u);
}

TEST_F(HttpClientIntegrationTest, PathSegmentsAndQueryValuesReachTheServerExactlyEncoded)
{
    site.routePrefix("GET", "/enc/", [](const RecordedRequest &) { return Reply::json("{}"); });
    struct Case {
        QString value;
        std::string encoded;
        std::string decoded;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("R&D"), "R%26D", "R&D"},
        {QStringLiteral("C++"), "C%2B%2B", "C++"},
        {QStringLiteral("a b"), "a%20b", "a b"},
        {QStringLiteral("%"), "%25", "%"},
        {QStringLiteral("#"), "%23", "#"},
        {QString::fromUtf8("\xC3\xBC"), "%C3%BC", "\xC3\xBC"},
        {QStringLiteral("a/b"), "a%2Fb", "a/b"},
        {QStringLiteral("?"), "%3F", "?"},
    };
    const QUrl base = url("/enc");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.encoded);
        HttpRequest request;
        request.url = UrlBuilder(base).segment(c.value).query(QStringLiteral("v"), c.value).build();
        fulfilled(request);
        const RecordedRequest received = last();
        EXPECT_EQ(received.target, "/enc/" + c.encoded + "?v=" + c.encoded);
        EXPECT_EQ(received.decodedPath(), "/enc/" + c.decoded);
        EXPECT_EQ(testsite::UrlText::percentDecode(received.query, true), "v=" + c.decoded)
            << "a '+' typed is a '+' on the server, not a space";
    }

    // The same over HttpRequest::query, added to a URL that has a query of its own.
    HttpRequest request;
    request.url = url("/enc/q?fixed=a%2Bb");
    request.query = {{QStringLiteral("R&D"), QStringLiteral("C++ a/b?#%")}};
    fulfilled(request);
    EXPECT_EQ(last().target, "/enc/q?fixed=a%2Bb&R%26D=C%2B%2B%20a%2Fb%3F%23%25");
}

TEST_F(HttpClientIntegrationTest, AnEncodedBaseAndARawTailFromTheSiteAreNotEncodedAgain)
{
    site.routePrefix("GET", "/my portal/", [](const RecordedRequest &) { return Reply::json("{}"); });
    const std::string base = site.url() + "/my%20portal";

    HttpRequest request;
    request.url = UrlBuilder(QString::fromStdString(base)).segment(QStringLiteral("R&D")).build();
    fulfilled(request);
    EXPECT_EQ(last().target, "/my%20portal/R%26D");

    request.url = UrlBuilder(QUrl::fromEncoded(QByteArray::fromStdString(base)))
                      .encodedPath(QStringLiteral("/files/a%2Fb%20c.pdf?sig=x%2By"))
                      .build();
    fulfilled(request);
    EXPECT_EQ(last().target, "/my%20portal/files/a%2Fb%20c.pdf?sig=x%2By");
}

TEST_F(HttpClientIntegrationTest, AnUnsendableUrlIsRefusedWithoutARequest)
{
    HttpRequest request;
    request.url = UrlBuilder(url("/api/items")).segment(QStringLiteral("..")).build();
    EXPECT_EQ(rejected(request).kind, HttpFailure::Kind::Network);
    request.url = QUrl(QStringLiteral("file:///etc/passwd"));
    EXPECT_EQ(rejected(request).kind, HttpFailure::Kind::Network);
    EXPECT_TRUE(site.requests().empty());
}

TEST_F(HttpClientIntegrationTest, CookiesGoBackOnlyToTheHostThatSetThem)
{
    site.route("GET", "/login", [](const RecordedRequest &r) {
        const std::string who = r.header("Host").rfind("localhost", 0) == 0 ? "local" : "loop";
        return Reply::json("{}").withHeader("Set-Cookie", "sid=" + who + "; Path=/; HttpOnly")
            .withHeader("Set-Cookie", "theme=dark; Path=/app");
    });
    site.routePrefix("GET", "/", [](const RecordedRequest &) { return Reply::json("{}"); });

    fulfilled(get("/login", "127.0.0.1"));
    fulfilled(get("/check", "127.0.0.1"));
    EXPECT_EQ(last().header("Cookie"), "sid=loop");
    fulfilled(get("/app/page", "127.0.0.1"));
    EXPECT_EQ(testsite::UrlText::cookieValue(last().header("Cookie"), "theme"), "dark");

    fulfilled(get("/check", "localhost"));
    EXPECT_EQ(last().header("Cookie"), "") << "a cookie of 127.0.0.1 never goes to localhost";

    fulfilled(get("/login", "localhost"));
    fulfilled(get("/check", "localhost"));
    EXPECT_EQ(last().header("Cookie"), "sid=local");
    fulfilled(get("/check", "127.0.0.1"));
    EXPECT_EQ(last().header("Cookie"), "sid=loop");

    EXPECT_EQ(client.cookieJar()->allCookies().size(), 4);
    EXPECT_EQ(client.cookieJar()->cookiesFor(url("/app/x", "localhost")).size(), 2);
    client.cookieJar()->clear();
    fulfilled(get("/check", "127.0.0.1"));
    EXPECT_EQ(last().header("Cookie"), "");
}

TEST_F(HttpClientIntegrationTest, ExportedCookiesSignInAnotherClient)
{
    const std::string token = site.createSession("alice");
    site.route("GET", "/login", [token](const RecordedRequest &) {
        return Reply::json("{}").withHeader("Set-Cookie", std::string(testsite::FakeSite::kSessionCookie) + "="
                                                              + token + "; Path=/; HttpOnly");
    });
    site.route("GET", "/whoami", [this](const RecordedRequest &r) {
        return Reply::json("{\"user\":\"" + site.sessionUser(r) + "\"}");
    });
    fulfilled(get("/login"));
    const QList<QVariantMap> exported = client.cookieJar()->exportCookies();
    ASSERT_EQ(exported.size(), 1);

    HttpClient restarted;
    EXPECT_EQ(restarted.cookieJar()->importCookies(exported), 1);
    HttpRequest whoami = get("/whoami");
    const Outcome outcome = await(restarted.send(whoami));
    ASSERT_TRUE(outcome.response);
    EXPECT_EQ(outcome.response->json()["user"].stringValue(), QStringLiteral("alice"));

    const Outcome elsewhere = await(restarted.send(get("/whoami", "localhost")));
    ASSERT_TRUE(elsewhere.response);
    EXPECT_EQ(elsewhere.response->json()["user"].stringValue(), QString());
}

// Captures the messages of the HTTP logging category, debug ones included.
class LogCapture {
public:
    LogCapture()
    {
        instance = this;
        QLoggingCategory::setFilterRules(QStringLiteral("kelvaron.platform.http.debug=true"));
        previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        instance = nullptr;
    }
    QStringList lines;

private:
    static void handle(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        if (instance && context.category && QByteArray(context.category) == "kelvaron.platform.http")
            instance->lines.append(message);
    }
    static inline LogCapture *instance = nullptr;
    QtMessageHandler previous = nullptr;
};

TEST_F(HttpClientIntegrationTest, LogsMethodAndUrlButNoQueryHeadersCookiesOrBodies)
{
    site.route("POST", "/api/secret", [](const RecordedRequest &) {
        return Reply::json(R"({"answer":"SECRET-4"})", 403).withHeader("Set-Cookie", "sid=SECRET-5; Path=/");
    });
    LogCapture log;
    HttpRequest request;
    request.method = "POST";
    request.url = QUrl::fromEncoded(QByteArray::fromStdString("http://user:SECRET-0@127.0.0.1:"
                                                              + std::to_string(site.port()) + "/api/secret"));
    request.query = {{QStringLiteral("token"), QStringLiteral("SECRET-1")}};
    request.header("Authorization", "Bearer SECRET-2");
    request.body = HttpRequest::Body::Form;
    request.form = {{QStringLiteral("password"), QStringLiteral("SECRET-3")}};
    rejected(request);
    fulfilled([&] { HttpRequest r = get("/api/secret"); r.acceptStatus = [](int) { return true; }; return r; }());
    // Qt's descriptions of some failures quote the whole URL.
    site.script("GET", "/api/drop", Reply{.drop = true});
    HttpRequest dropped = get("/api/drop?token=SECRET-6");
    EXPECT_NE(rejected(dropped).message, QString());
    HttpRequest odd = get("/api/drop?token=SECRET-7");
    odd.url.setScheme(QStringLiteral("ftp"));
    rejected(odd);

    ASSERT_FALSE(log.lines.isEmpty());
    const QString all = log.lines.join(u'\n');
    EXPECT_TRUE(all.contains(QStringLiteral("POST http://127.0.0.1:%1/api/secret").arg(site.port())))
        << str(all);
    EXPECT_FALSE(all.contains(u"SECRET")) << str(all);
}

} // namespace
