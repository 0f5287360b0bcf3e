#include "RestSiteTest.h"

#include "details/DetailApi.h"
#include "platform/core/HttpClient.h"
#include "site/Networking.h"
#include "session/CommonRestApi.h"
#include "session/HttpClientAPIs.h"

namespace {

using platform::HttpFailure;
using platform::Json;
using testsite::Reply;

class RestClientsIntegrationTest : public RestSiteTest {};

Json modelsBody()
{
    Json body = Json::object();
    body.set("models", Json::fromStringList({QStringLiteral("login")}));
    return body;
}

TEST_F(RestClientsIntegrationTest, PostModelsPostsTheBodyToTheStoredSiteAndLogsBothEnds)
{
    // The stored address holds a space: it must reach the wire encoded.
    site.script("POST", "/my desk/rest/servicedesk/1/customer/models", Reply::json(R"({"login":{"canReset":true}})"));
    storeSite(serverUrl() + QStringLiteral("/my desk"));
    CommonRestApi api;
    const RestPromise answer = api.postModels(&context, std::nullopt, QStringLiteral("URLValidation"), modelsBody());
    ASSERT_TRUE(settled(answer));
    ASSERT_TRUE(answer.isFulfilled());
    EXPECT_TRUE((*answer.value())["login"]["canReset"].boolValue());

    const auto received = site.requests();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].target, "/my%20desk/rest/servicedesk/1/customer/models");
    EXPECT_EQ(received[0].header("Content-Type"), "application/json");
    EXPECT_EQ(received[0].body, R"({"models":["login"]})");

    const QString address = serverUrl() + QStringLiteral("/my desk/rest/servicedesk/1/customer/models");
    const QStringList entries = logEntries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_TRUE(entries[0].startsWith(QStringLiteral("[INFO ")));
    EXPECT_TRUE(entries[0].endsWith(QStringLiteral("] : Model Rest API URLValidation:  ") + address)) << entries[0].toStdString();
    EXPECT_TRUE(entries[1].contains(QStringLiteral("] : ======> Model Rest API Response Success URLValidation:  POST ")))
        << entries[1].toStdString();

    // The default routes answer too, without any body.
    storeSite(serverUrl());
    const RestPromise plain = api.postModels(&context, serverUrl(), QStringLiteral("portals"), modelsBody());
    ASSERT_TRUE(settled(plain));
    EXPECT_TRUE(plain.isFulfilled());
}

TEST_F(RestClientsIntegrationTest, EveryFailureModeFillsTheFailureValue)
{
    const std::string path = "/rest/servicedeskapi/request";
    struct Case {
        const char *what;
        std::optional<Reply> reply;   // none: the site never answers and the call is cancelled
        std::optional<int> status;
        std::optional<std::string> body;
        HttpFailure::Kind kind;
        bool fulfilledWithNull = false;
    };
    const std::vector<Case> cases = {
        {"401 with a body", Reply::json(R"({"errorMessage":"You are not logged in."})", 401), 401,
         R"({"errorMessage":"You are not logged in."})", HttpFailure::Kind::Status},
        {"401 without a body", Reply::empty(401), 401, std::nullopt, HttpFailure::Kind::Status},
        {"403", Reply::json(R"({"errorMessage":"Forbidden"})", 403), 403, R"({"errorMessage":"Forbidden"})",
         HttpFailure::Kind::Status},
        {"404 with JSON", Reply::json(R"({"errorMessage":"Not found"})", 404), 404, R"({"errorMessage":"Not found"})",
         HttpFailure::Kind::Status},
        {"500 HTML", Reply::html("<html><body>Oops</body></html>", 500), 500, "<html><body>Oops</body></html>",
         HttpFailure::Kind::Status},
        {"empty 200", Reply::empty(200), 200, std::nullopt, HttpFailure::Kind::ContentType},
        {"non-JSON 200", Reply::html("<html>portal</html>"), 200, "<html>portal</html>", HttpFailure::Kind::ContentType},
        {"connection dropped", [] { Reply r; r.drop = true; return r; }(), std::nullopt, std::nullopt,
         HttpFailure::Kind::Network},
        {"hang", std::nullopt, std::nullopt, std::nullopt, HttpFailure::Kind::Cancelled},
        {"204", Reply::empty(204), std::nullopt, std::nullopt, HttpFailure::Kind::Status, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        site.clearScripts();
        site.clearRequests();
        Reply reply = c.reply.value_or(Reply());
        if (!c.reply)
            reply.hang = true;
        site.script("GET", path, reply);
        HttpClientAPIs api;
        const RestPromise answer = api.requestJSON(&context, serverUrl() + toQString(path), "GET");
        if (!c.reply) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return site.requests().size() == 1; }, 10000));
            services->http().cancelAll();
        }
        ASSERT_TRUE(settled(answer));
        if (c.fulfilledWithNull) {
            ASSERT_TRUE(answer.isFulfilled());
            EXPECT_TRUE(answer.value()->isNull());
            continue;
        }
        ASSERT_TRUE(answer.isRejected());
        const HttpErrorHandler &error = *answer.error();
        EXPECT_EQ(error.statusCode, c.status);
        EXPECT_EQ(error.responseHeader.has_value(), c.status.has_value());
        EXPECT_EQ(error.json.has_value(), c.body.has_value());
        if (c.body && error.json) {
            EXPECT_EQ(error.json->toStdString(), *c.body);
        }
        ASSERT_TRUE(error.httpFailure().has_value());
        EXPECT_EQ(error.httpFailure()->kind, c.kind);
        EXPECT_TRUE(error.httpErrorMassage.has_value() && !error.httpErrorMassage->isEmpty());
    }
    const QString log = logText();
    EXPECT_EQ(log.count(QStringLiteral("] : ======> Response Error : GET ")), 9);
    EXPECT_EQ(log.count(QStringLiteral("] : Request Rest API : GET ")), 9);
    EXPECT_TRUE(log.contains(QStringLiteral("] : ======> Response Error StatusCode : 500")));
    EXPECT_TRUE(log.contains(QStringLiteral("] : ======> Response Error Message : <html><body>Oops</body></html>")));
    EXPECT_FALSE(log.contains(QStringLiteral("] : ======> Response Error Header :"))) << "no header argument, no entry";
}

TEST_F(RestClientsIntegrationTest, PostModelsAcceptsAnEmptyAnswerOnlyAs204)
{
    storeSite(serverUrl());
    CommonRestApi api;
    site.script("POST", "/rest/servicedesk/1/customer/models", Reply::empty(200), 1);
    const RestPromise empty = api.postModels(&context, std::nullopt, QStringLiteral("requests"), modelsBody());
    ASSERT_TRUE(settled(empty));
    ASSERT_TRUE(empty.isRejected());
    EXPECT_EQ(empty.error()->statusCode, 200);

    site.script("POST", "/rest/servicedesk/1/customer/models", Reply::empty(204), 1);
    const RestPromise none = api.postModels(&context, std::nullopt, QStringLiteral("requests"), std::nullopt);
    ASSERT_TRUE(settled(none));
    ASSERT_TRUE(none.isFulfilled());
    EXPECT_TRUE(none.value()->isNull());
    EXPECT_TRUE(site.requests().back().body.empty());
}

TEST_F(RestClientsIntegrationTest, RequestJsonSendsTheCallersMethodAndHeadersAndKeepsTheTokenOutOfTheLog)
{
    storeSite(serverUrl());
    HttpClientAPIs api;
    const RestPromise nothing = api.requestJSON(&context, std::nullopt, "GET");
    EXPECT_TRUE(nothing.isFulfilled());
    EXPECT_EQ(*nothing.value(), Json::array());

    const QString address = serverUrl() + QStringLiteral("/rest/servicedeskapi/info?expand=a%20b");
    const RestPromise answer =
        api.requestJSON(&context, address, "GET", {{"authorization", "JWT eyJhbGciOiJIUzI1NiJ9.e30.sig-secret"}});
    ASSERT_TRUE(settled(answer));
    ASSERT_TRUE(answer.isFulfilled());
    const auto received = site.requests();
    ASSERT_EQ(received.size(), 1u) << "the call without address sends nothing";
    EXPECT_EQ(received[0].method, "GET");
    EXPECT_EQ(received[0].target, "/rest/servicedeskapi/info?expand=a%20b");
    EXPECT_EQ(received[0].header("authorization"), "JWT eyJhbGciOiJIUzI1NiJ9.e30.sig-secret");

    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("] : Details Rest API : ") + serverUrl()));
    EXPECT_TRUE(log.contains(QStringLiteral("] : ======> Response Success Details Rest API: GET ")));
    EXPECT_FALSE(log.contains(QStringLiteral("sig-secret")));
}

TEST_F(RestClientsIntegrationTest, PageMetaValuesComeFromTheHeadOfThePage)
{
    storeSite(serverUrl());
    HttpClientAPIs api;
    const RestPromise panel = api.readPageMetaValues(&context, serverUrl() + QStringLiteral("/plugins/servlet/data-feed/panel"),
                                                     "GET", {}, {QStringLiteral("jwtToken"), QStringLiteral("pageSize"),
                                                                 QStringLiteral("missing")});
    ASSERT_TRUE(settled(panel));
    ASSERT_TRUE(panel.isFulfilled());
    EXPECT_EQ((*panel.value())["jwtToken"].stringValue(),
              QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJpc3MiOiJuZmVlZCJ9.c2lnbmF0dXJl"));
    EXPECT_EQ((*panel.value())["pageSize"].integer(), 25);
    EXPECT_EQ(panel.value()->keys(), (QStringList{QStringLiteral("jwtToken"), QStringLiteral("pageSize")}));
    EXPECT_EQ(site.requests().back().method, "GET");
    EXPECT_TRUE(logText().contains(QStringLiteral("] : ======> Get nFeed Token Cloud Success : GET ")));
    EXPECT_FALSE(logText().contains(QStringLiteral("c2lnbmF0dXJl")));

    site.script("GET", "/plugins/servlet/data-feed/panel", Reply::html("<html><body>gone</body></html>", 404), 1);
    const RestPromise gone = api.readPageMetaValues(&context, serverUrl() + QStringLiteral("/plugins/servlet/data-feed/panel"),
                                                    "GET", {}, {QStringLiteral("jwtToken")});
    ASSERT_TRUE(settled(gone));
    ASSERT_TRUE(gone.isRejected());
    EXPECT_EQ(gone.error()->statusCode, 404);
}

TEST_F(RestClientsIntegrationTest, DownloadDeliversTheBytesOfASuccessAndAnErrorPageAsFailure)
{
    struct Case {
        const char *what;
        std::string path;
        std::optional<QByteArray> bytes;
        std::optional<int> status;
    };
    const std::vector<Case> cases = {
        {"attachment", "/secure/attachment/10001/clip.mp4", QByteArray("attachment:10001/clip.mp4"), std::nullopt},
        {"missing", "/nothing/here.mp4", std::nullopt, 404},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<Result<QByteArray>> outcome;
        Networking().download(QUrl(serverUrl() + toQString(c.path)), &context,
                              [&](const Result<QByteArray> &result) { outcome = result; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 10000));
        EXPECT_EQ(outcome->isSuccess(), c.bytes.has_value());
        if (c.bytes) {
            EXPECT_EQ(*outcome->value(), *c.bytes);
        } else {
            EXPECT_EQ(outcome->error()->statusCode, c.status);
        }
    }
}

TEST_F(RestClientsIntegrationTest, AGoneContextIsNeverCalledBack)
{
    storeSite(serverUrl());
    bool called = false;
    auto screen = std::make_unique<QObject>();
    {
        CommonRestApi api;   // a temporary client: the call does not depend on it
        api.postModels(screen.get(), std::nullopt, QStringLiteral("portals"), modelsBody())
            .done(screen.get(), [&](const Json &) { called = true; });
    }
    screen.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.requests().size() == 1; }, 10000));
    // Let the answer arrive: nothing may run for the closed screen.
    std::optional<Result<QByteArray>> later;
    Networking().download(QUrl(serverUrl() + QStringLiteral("/secure/attachment/1/a")), &context,
                          [&](const Result<QByteArray> &r) { later = r; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return later.has_value(); }, 10000));
    EXPECT_FALSE(called);
}

} // namespace
