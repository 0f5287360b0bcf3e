#include "support/BuildTree.h"
#include "support/CloudHost.h"
#include "FakeSite.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

using testsite::FakeSite;
using testsite::RecordedRequest;
using testsite::Reply;
using Json = nlohmann::ordered_json;

namespace {

httplib::Client clientOf(const FakeSite &site, const std::string &host = "127.0.0.1")
{
    httplib::Client client(host, site.port());
    client.set_connection_timeout(2);
    client.set_read_timeout(5);
    return client;
}

class FakeSiteTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_GT(site.start(), 0); }
    FakeSite site;
};

TEST_F(FakeSiteTest, RecordsTheRequestAsSentBeforeAnswering)
{
    std::atomic<size_t> seenByHandler{0};
    site.route("POST", "/rest/a b", [&](const RecordedRequest &) {
        seenByHandler = site.requestsTo("/rest/a b").size();
        return Reply::json(R"({"ok":true})", 201);
    });
    auto client = clientOf(site);
    client.set_url_encode(false);  // the target goes out exactly as written
    const auto res = client.Post("/rest/a%20b?q=R%26D&x=1+2", {{"X-Mixed-Case", "Value"}}, "{\"k\": \"v\"}",
                                 "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 201);
    EXPECT_EQ(seenByHandler, 1u);

    const auto recorded = site.requestsTo("/rest/a b");
    ASSERT_EQ(recorded.size(), 1u);
    const RecordedRequest &r = recorded.front();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/rest/a%20b?q=R%26D&x=1+2");
    EXPECT_EQ(r.path, "/rest/a%20b");
    EXPECT_EQ(r.query, "q=R%26D&x=1+2");
    EXPECT_EQ(r.body, "{\"k\": \"v\"}");
    EXPECT_EQ(r.header("x-mixed-case"), "Value");
    EXPECT_EQ(r.header("CONTENT-TYPE"), "application/json");
    EXPECT_EQ(r.header("X-Absent"), "");
    bool spelledAsSent = false;
    for (const auto &[name, value] : r.headers) {
        spelledAsSent = spelledAsSent || name == "X-Mixed-Case";
        EXPECT_NE(name, "REMOTE_ADDR") << "headers the server adds are no part of the request";
        EXPECT_NE(name, "LOCAL_PORT");
    }
    EXPECT_TRUE(spelledAsSent);

    // A multipart upload keeps its raw bytes and its boundary, so uploads can be checked exactly.
    const auto upload = client.Post("/upload", httplib::MultipartFormDataItems{
                                                   {"file", std::string("line\r\n\0bin", 10), "a b.txt", "text/plain"}});
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->status, 404);
    const RecordedRequest u = site.requestsTo("/upload").at(0);
    EXPECT_EQ(u.header("Content-Type").rfind("multipart/form-data; boundary=", 0), 0u) << u.header("Content-Type");
    EXPECT_NE(u.body.find(std::string("line\r\n\0bin", 10)), std::string::npos);
    EXPECT_NE(u.body.find("filename=\"a b.txt\""), std::string::npos);
    EXPECT_EQ(site.requests().size(), 2u);
}

TEST_F(FakeSiteTest, UnknownRoutesAnswer404WithAJsonBodyAndAreRecorded)
{
    auto client = clientOf(site);
    const auto res = client.Get("/rest/servicedeskapi/nothing?x=1");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
    const Json body = Json::parse(res->body, nullptr, false);
    ASSERT_TRUE(body.is_object()) << res->body;
    EXPECT_EQ(body["status-code"], 404);
    // Routes match the method as well as the path.
    EXPECT_EQ(client.Delete("/rest/servicedeskapi/info")->status, 404);
    EXPECT_EQ(site.requests().size(), 2u);
}

TEST_F(FakeSiteTest, ScriptsWinOverRoutesAndAreConsumedInOrder)
{
    site.route("GET", "/rest/thing", [](const RecordedRequest &) { return Reply::json(R"({"from":"route"})"); });
    site.script("GET", "/rest/thing", Reply::html("<html>down</html>", 503), 1);
    Reply twice = Reply::json(R"({"from":"script"})", 200);
    twice.withHeader("Set-Cookie", "a=1; Path=/").withHeader("Set-Cookie", "b=2; Path=/");
    site.script("GET", "/rest/thing", twice, 2);
    site.script("GET", "/rest/other", Reply::empty(204));  // forever

    struct Expected {
        int status;
        std::string body;
        std::string contentType;
        size_t cookies;
    };
    const Expected sequence[] = {
        {503, "<html>down</html>", "text/html;charset=UTF-8", 0},
        {200, R"({"from":"script"})", "application/json", 2},
        {200, R"({"from":"script"})", "application/json", 2},
        {200, R"({"from":"route"})", "application/json", 0},
    };
    auto client = clientOf(site);
    // The counted replies still to go; the one given forever is not among them.
    EXPECT_EQ(site.scriptsLeft(), 3);
    for (const Expected &e : sequence) {
        const auto res = client.Get("/rest/thing");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, e.status);
        EXPECT_EQ(res->body, e.body);
        EXPECT_EQ(res->get_header_value("Content-Type"), e.contentType);
        EXPECT_EQ(res->get_header_value_count("Set-Cookie"), e.cookies);
    }
    EXPECT_EQ(site.scriptsLeft(), 0);
    for (int i = 0; i < 3; ++i) {
        const auto res = client.Get("/rest/other");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 204);
        EXPECT_TRUE(res->body.empty());
        EXPECT_FALSE(res->has_header("Content-Type"));
    }
    site.clearScripts();
    EXPECT_EQ(client.Get("/rest/other")->status, 404);
    EXPECT_EQ(site.requests().size(), 8u);
}

TEST_F(FakeSiteTest, DelayedDroppedAndHangingReplies)
{
    site.script("GET", "/slow", Reply::json("{}").withDelay(300));
    Reply drop;
    drop.drop = true;
    site.script("GET", "/drop", drop);
    Reply hang;
    hang.hang = true;
    site.script("GET", "/hang", hang);

    auto client = clientOf(site);
    QElapsedTimer timer;
    timer.start();
    const auto slow = client.Get("/slow");
    ASSERT_TRUE(slow);
    EXPECT_EQ(slow->status, 200);
    EXPECT_GE(timer.elapsed(), 300);

    const auto dropped = client.Get("/drop");
    EXPECT_FALSE(dropped);
    EXPECT_EQ(dropped.error(), httplib::Error::Read);
    EXPECT_EQ(site.requestsTo("/drop").size(), 1u);

    // A hanging reply holds only its own connection.
    auto impatient = clientOf(site);
    impatient.set_read_timeout(0, 200 * 1000);
    timer.restart();
    const auto hung = impatient.Get("/hang");
    EXPECT_FALSE(hung);
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_EQ(client.Get("/rest/servicedeskapi/info")->status, 200);
}

// A held answer is recorded at once but leaves only when the test lets it go; other
// paths pass meanwhile, and a stop wakes it like a hanging one.
TEST_F(FakeSiteTest, AHeldAnswerLeavesOnlyOnReleaseWhileOtherPathsPass)
{
    site.hold("GET", "/rest/servicedeskapi/info");
    std::atomic<int> status{0};
    std::thread asker([&] {
        auto client = clientOf(site);
        const auto res = client.Get("/rest/servicedeskapi/info?x=1");
        status = res ? res->status : -1;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.heldAnswers("GET", "/rest/servicedeskapi/info") == 1; }, 5000));
    EXPECT_EQ(site.requestsTo("/rest/servicedeskapi/info").size(), 1u) << "recorded before it is held";
    EXPECT_EQ(clientOf(site).Get("/rest/api/2/serverInfo")->status, 200);
    QTest::qWait(100);
    EXPECT_EQ(status.load(), 0) << "still held";
    site.release("GET", "/rest/servicedeskapi/info");
    asker.join();
    EXPECT_EQ(status.load(), 200);
    EXPECT_EQ(site.heldAnswers("GET", "/rest/servicedeskapi/info"), 0);
    EXPECT_EQ(clientOf(site).Get("/rest/servicedeskapi/info")->status, 200) << "released paths pass again";
}

// The two holds of a write: unapplied, the site has not acted on it while it waits (a read
// meanwhile sees the site as before it), and acts once let go; applied, the change is made
// at once and only its answer waits. Either way the request is recorded on arrival.
TEST_F(FakeSiteTest, AWriteHeldUnappliedChangesNothingUntilLetGoWhereAHeldAnswerHasChangedIt)
{
    for (const bool unapplied : {true, false}) {
        SCOPED_TRACE(unapplied ? "held unapplied" : "answer held");
        std::atomic<int> made{0};
        site.route("POST", "/write", [&made](const RecordedRequest &) {
            ++made;
            return Reply::json("{}");
        });
        site.route("GET", "/write", [&made](const RecordedRequest &) { return Reply::json(std::to_string(made.load())); });
        site.clearRequests();
        if (unapplied)
            site.holdUnapplied("POST", "/write");
        else
            site.hold("POST", "/write");
        std::atomic<int> status{0};
        std::thread asker([&] {
            auto client = clientOf(site);
            const auto res = client.Post("/write", "{}", "application/json");
            status = res ? res->status : -1;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return site.heldAnswers("POST", "/write") == 1; }, 5000));
        EXPECT_EQ(site.requestsTo("/write").size(), 1u) << "recorded on arrival";
        EXPECT_EQ(clientOf(site).Get("/write")->body, unapplied ? "0" : "1") << "what a read meanwhile sees";
        QTest::qWait(50);
        EXPECT_EQ(status.load(), 0) << "no answer yet";
        if (unapplied)
            site.releaseUnapplied("POST", "/write");
        else
            site.release("POST", "/write");
        asker.join();
        EXPECT_EQ(status.load(), 200);
        EXPECT_EQ(made.load(), 1) << "acted on once";
        EXPECT_EQ(site.heldAnswers("POST", "/write"), 0);
    }
}

// The round trip of a distant site: every answer leaves the set time after its request
// arrived, a scripted one included, and answers to requests sent together leave together.
TEST_F(FakeSiteTest, EveryAnswerTakesTheSetRoundTripAndTogetherSentOnesLeaveTogether)
{
    site.setAnswerDelay(250);
    site.script("GET", "/scripted", Reply::json("{}"));
    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> askers;
    // Each request's own start and end: a busy machine may start the askers late, or slow
    // them all alike, but answers given one after the other would end a round trip apart.
    std::vector<qint64> started(3, -1), ended(3, -1);
    const char *paths[] = {"/rest/api/2/serverInfo", "/scripted", "/rest/servicedeskapi/info"};
    for (int i = 0; i < 3; ++i)
        askers.emplace_back([&, i] {
            auto client = clientOf(site);
            started[size_t(i)] = timer.elapsed();
            if (client.Get(paths[i]))
                ended[size_t(i)] = timer.elapsed();
        });
    for (std::thread &asker : askers)
        asker.join();
    for (int i = 0; i < 3; ++i) {
        ASSERT_GE(ended[size_t(i)], 0) << paths[i] << ": no answer";
        EXPECT_GE(ended[size_t(i)] - started[size_t(i)], 250) << paths[i];
    }
    const auto [firstStart, lastStart] = std::minmax_element(started.begin(), started.end());
    const auto [firstEnd, lastEnd] = std::minmax_element(ended.begin(), ended.end());
    EXPECT_LT(*lastEnd - *firstEnd, 250 + (*lastStart - *firstStart)) << "not one after the other";
    site.setAnswerDelay(0);
    timer.restart();
    ASSERT_TRUE(clientOf(site).Get("/rest/api/2/serverInfo"));
    EXPECT_LT(timer.elapsed(), 200);
}

TEST(FakeSiteStopTest, StopsPromptlyWhileRequestsHangAndConnectionsIdle)
{
    auto site = std::make_unique<FakeSite>();
    const int port = site->start();
    ASSERT_GT(port, 0);
    Reply hang;
    hang.hang = true;
    site->script("GET", "/hang", hang);

    httplib::Client idle("127.0.0.1", port);
    idle.set_keep_alive(true);
    ASSERT_EQ(idle.Get("/rest/servicedeskapi/info")->status, 200);

    std::atomic<bool> hangEnded{false};
    httplib::Error hangError = httplib::Error::Success;
    std::thread waiter([&] {
        httplib::Client patient("127.0.0.1", port);
        patient.set_read_timeout(30);
        const auto res = patient.Get("/hang");
        hangError = res.error();
        hangEnded = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !site->requestsTo("/hang").empty(); }, 5000));

    QElapsedTimer timer;
    timer.start();
    site.reset();
    EXPECT_LT(timer.elapsed(), 1500);
    waiter.join();
    EXPECT_TRUE(hangEnded);
    EXPECT_NE(hangError, httplib::Error::Success) << "a hanging request never gets an answer";

    // The port is free again, and nothing answers on it any more.
    httplib::Client after("127.0.0.1", port);
    after.set_connection_timeout(1);
    EXPECT_FALSE(after.Get("/rest/servicedeskapi/info"));
    FakeSite again;
    EXPECT_EQ(again.start(port), port);
}

TEST_F(FakeSiteTest, SignInSetsASessionThatGuardedPathsRequire)
{
    site.requireSession("/rest/servicedeskapi/request");
    site.route("GET", "/rest/servicedeskapi/request", [this](const RecordedRequest &r) {
        return Reply::json("{\"user\":\"" + site.sessionUser(r) + "\"}");
    });
    site.addUser("r&d", "p+ss word");
    auto client = clientOf(site);

    const auto anonymous = client.Get("/rest/servicedeskapi/request");
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(anonymous->status, 401);
    EXPECT_TRUE(anonymous->body.empty());

    struct Case {
        const char *what;
        std::string form;
        bool succeeds;
    };
    const Case cases[] = {
        {"demo user", "os_username=demo&os_password=demo&os_cookie=true", true},
        {"encoded name and password", "os_username=r%26d&os_password=p%2Bss+word&os_cookie=true", true},
        {"plus is a space, not a plus", "os_username=r%26d&os_password=p+ss+word", false},
        {"wrong password", "os_username=demo&os_password=nope", false},
        {"no fields", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto res = client.Post("/servicedesk/customer/user/login", c.form, "application/x-www-form-urlencoded");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        const Json body = Json::parse(res->body, nullptr, false);
        EXPECT_EQ(body["loginSucceeded"], c.succeeds);
        if (!c.succeeds) {
            EXPECT_FALSE(res->has_header("Set-Cookie"));
            for (const char *flag : {"captchaFailure", "loginFailedByPermissions", "passwordResetRequired",
                                     "communicationError", "loginError"})
                EXPECT_EQ(body[flag], false) << flag;
            continue;
        }
        const std::string cookie = res->get_header_value("Set-Cookie");
        ASSERT_EQ(cookie.rfind("JSESSIONID=", 0), 0u) << cookie;
        const std::string session = cookie.substr(0, cookie.find(';'));
        const auto guarded = client.Get("/rest/servicedeskapi/request", {{"Cookie", "other=1; " + session}});
        ASSERT_TRUE(guarded);
        EXPECT_EQ(guarded->status, 200);
        EXPECT_NE(guarded->body.find(c.form.find("demo") != std::string::npos ? "demo" : "r&d"), std::string::npos);
    }

    EXPECT_EQ(client.Get("/rest/servicedeskapi/request", {{"Cookie", "JSESSIONID=forged"}})->status, 401);
    const std::string made = site.createSession("demo");
    EXPECT_EQ(client.Get("/rest/servicedeskapi/request/1", {{"Cookie", "JSESSIONID=" + made}})->status, 404)
        << "a valid session passes the guard; the path itself has no route";
    site.endSessions();
    EXPECT_EQ(client.Get("/rest/servicedeskapi/request", {{"Cookie", "JSESSIONID=" + made}})->status, 401);
    EXPECT_EQ(client.Get("/rest/servicedeskapi/info")->status, 200) << "paths outside the guard stay open";
}

TEST_F(FakeSiteTest, ServerJsonLoginAnswersLikeTheSite)
{
    auto client = clientOf(site);
    const std::string target = "/rest/tsv/1.0/authenticate?os_authType=none";
    const auto good = client.Post(target, R"({"username":"demo","password":"demo","rememberMe":"true"})",
                                  "application/json");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->status, 200);
    EXPECT_EQ(good->get_header_value("Set-Cookie").rfind("JSESSIONID=", 0), 0u);
    const auto bad = client.Post(target, R"({"username":"demo","password":"x"})", "application/json");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 401);
    EXPECT_EQ(Json::parse(bad->body)["message"], "Incorrect username or password.");
    EXPECT_FALSE(bad->has_header("Set-Cookie"));
}

TEST_F(FakeSiteTest, ModelsAnswerOnlyTheListedModelsTheSiteKnows)
{
    auto client = clientOf(site);
    const auto res = client.Post("/rest/servicedesk/1/customer/models",
                                 R"({"models":["login","noSuchModel","../info",42],"options":{}})", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    const Json body = Json::parse(res->body, nullptr, false);
    ASSERT_TRUE(body.is_object()) << res->body;
    ASSERT_EQ(body.size(), 1u) << res->body;
    EXPECT_EQ(body["login"], Json::parse(site.data("models/login")));
    EXPECT_TRUE(body["login"]["canReset"].is_boolean());

    const auto none = client.Post("/rest/servicedesk/1/customer/models", R"({"models":[]})", "application/json");
    EXPECT_EQ(none->body, "{}");
    const auto broken = client.Post("/rest/servicedesk/1/customer/models", "models=login", "text/plain");
    EXPECT_EQ(broken->status, 400);
}

TEST(FakeSiteKindTest, ProbesAnswerAsServerOrCloudSitesWithTheirOwnAddress)
{
    struct Case {
        bool cloud;
        const char *host;
        const char *deploymentType;
    };
    for (const Case &c : {Case{false, "127.0.0.1", "Server"}, Case{true, cloudhost::kHost, "Cloud"}}) {
        SCOPED_TRACE(c.host);
        FakeSite site(FakeSite::Options{{}, c.cloud});
        ASSERT_GT(site.start(), 0);
        EXPECT_EQ(site.isCloud(), c.cloud);
        auto client = clientOf(site, c.host);
        const auto info = client.Get("/rest/servicedeskapi/info");
        const auto server = client.Get("/rest/api/2/serverInfo");
        ASSERT_TRUE(info && server);
        const Json i = Json::parse(info->body);
        const Json s = Json::parse(server->body);
        ASSERT_TRUE(i["version"].is_string());
        EXPECT_NE(i["version"], "undefined");
        EXPECT_EQ(i["_links"]["self"], site.url(c.host) + "/rest/servicedeskapi/info");
        EXPECT_EQ(s["baseUrl"], site.url(c.host));
        EXPECT_EQ(s["deploymentType"], c.deploymentType);
        if (!c.cloud) {
            EXPECT_EQ(i["version"], "4.22.0");
        }

        // Cloud sign-in: the e-mail step, then the identity service when the form does not sign in.
        const auto twoStep = client.Post("/rest/servicedesk/customer-management/1/twosteplogin/action",
                                         R"({"email":"demo"})", "application/json");
        const auto authenticate = client.Post("/jsd-login/v1/authentication/authenticate",
                                              R"({"email":"demo","password":"wrong"})", "application/json");
        ASSERT_TRUE(twoStep && authenticate);
        if (c.cloud) {
            EXPECT_EQ(twoStep->status, 200);
            EXPECT_TRUE(Json::parse(twoStep->body)["action"].is_string());
            EXPECT_EQ(authenticate->status, 401);
            EXPECT_TRUE(Json::parse(authenticate->body)["errorDetail"].is_string());
            EXPECT_EQ(client.Post("/rest/tsv/1.0/authenticate", "{}", "application/json")->status, 404);
        } else {
            EXPECT_EQ(twoStep->status, 404);
            EXPECT_EQ(authenticate->status, 404);
        }
    }
}

// Names under "localhost" resolve to ::1 before 127.0.0.1, as a real site's name may: the site
// answers at once on either loopback address, at its one port, and hangs up on either.
TEST(FakeSiteHostTest, EveryLoopbackNameAndAddressReachesTheSitePromptly)
{
    FakeSite site(FakeSite::Options{{}, true});
    ASSERT_GT(site.start(), 0);
    for (const std::string host : {"localhost", cloudhost::kHost, "127.0.0.1", "[::1]"}) {
        SCOPED_TRACE(host);
        site.clearRequests();
        QNetworkAccessManager manager;
        QElapsedTimer timer;
        timer.start();
        QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(QString::fromStdString(site.url(host) + "/rest/servicedeskapi/info"))));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        ASSERT_TRUE(finished.wait(5000));
        EXPECT_EQ(reply->error(), QNetworkReply::NoError) << reply->errorString().toStdString();
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        EXPECT_LT(timer.elapsed(), 1000);
        ASSERT_EQ(site.requests().size(), 1u);
        EXPECT_EQ(site.requests().at(0).header("Host"), host + ":" + std::to_string(site.port()));
        reply->deleteLater();
    }

    Reply drop;
    drop.drop = true;
    for (const char *address : {"127.0.0.1", "::1"}) {
        SCOPED_TRACE(address);
        site.script("GET", "/drop", drop, 1);
        auto client = clientOf(site, address);
        const auto dropped = client.Get("/drop");
        EXPECT_FALSE(dropped);
        EXPECT_EQ(dropped.error(), httplib::Error::Read);
        EXPECT_TRUE(client.Get("/rest/servicedeskapi/info")) << "the next request is answered";
    }

    // An idle kept connection on ::1 does not hold up the stop.
    auto kept = clientOf(site, "::1");
    kept.set_keep_alive(true);
    ASSERT_TRUE(kept.Get("/rest/servicedeskapi/info"));
    QElapsedTimer stopping;
    stopping.start();
    site.stop();
    EXPECT_LT(stopping.elapsed(), 2000);
}

TEST(FakeSiteBinaryTest, PrintsItsPortAndStopsWhenItsParentGoes)
{
    struct Case {
        const char *what;
        QStringList extraArgs;
        bool byStdinEof;
        const char *deploymentType;
        int leastMs;
    };
    const Case cases[] = {
        {"stdin reaches end of file", {}, true, "Server", 0},
        {"SIGTERM", {QStringLiteral("--cloud")}, false, "Cloud", 0},
        {"a round trip of 300 ms", {QStringLiteral("--delay-ms"), QStringLiteral("300")}, true, "Server", 300},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QProcess process;
        process.start(BuildTree::builtFile(QStringLiteral("kelvaron-testsite")), QStringList{QStringLiteral("--port"), QStringLiteral("0")} + c.extraArgs);
        ASSERT_TRUE(process.waitForStarted(5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return process.canReadLine() || process.state() == QProcess::NotRunning; }, 5000));
        bool ok = false;
        const int port = process.readLine().trimmed().toInt(&ok);
        ASSERT_TRUE(ok && port > 0) << process.readAllStandardError().toStdString();

        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(5);
        QElapsedTimer timer;
        timer.start();
        const auto res = client.Get("/rest/api/2/serverInfo");
        ASSERT_TRUE(res);
        EXPECT_GE(timer.elapsed(), c.leastMs);
        EXPECT_EQ(Json::parse(res->body)["deploymentType"], c.deploymentType);

        if (c.byStdinEof)
            process.closeWriteChannel();
        else
            process.terminate();
        ASSERT_TRUE(process.waitForFinished(5000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
    }
}

}  // namespace
