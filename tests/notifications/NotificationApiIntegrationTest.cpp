/*
 * Runs NotificationApi against the fake site over HTTP and checks both the promise it returns and
 * the request the site recorded. A test signs a user in first, because the query takes its key and
 * its cloud values from the stored user, then sets the page on the api object, reads, and looks at
 * companionRequests(). A server site is asked at the plugin path with the session cookie, a cloud
 * site at the hosted service path without one. Recorded requests add up from read to read, so a
 * loop that counts them per pass clears them first.
 */
#include "CompanionSiteTest.h"

#include "notifications/NotificationApi.h"

namespace {

using platform::Json;
using testsite::Reply;

const std::string kHistory = "/plugins/servlet/tulmec/NotificationsHistory";

class NotificationApiIntegrationTest : public CompanionSiteTest {
protected:
    // Ids and issue keys both count up from 0, so the key of a row tells its offset: of 25 rows,
    // the one at offset 20 is DESK-20.
    static std::string historyOf(int count)
    {
        std::string text = "[";
        for (int i = 0; i < count; ++i)
            text += (i ? "," : "") + std::string(R"({"notificationId":)") + std::to_string(i) + R"(,"issueKey":"DESK-)"
                    + std::to_string(i) + R"("})";
        return text + "]";
    }

    RestPromise read(const NotificationApi &api)
    {
        const RestPromise answer = api.getNotificationsHistory(&context);
        // This is an EXPECT because gtest's ASSERT macros cannot be used in a function that
        // returns a value; a promise still pending is handed back, and the caller's check of its
        // state fails.
        EXPECT_TRUE(settled(answer));
        return answer;
    }
};

TEST_F(NotificationApiIntegrationTest, ServerHistoryPagesComeFromThePluginWithTheSession)
{
    signInToServer();
    site.companion().setHistory("jdoe", historyOf(25));
    NotificationApi api;
    EXPECT_EQ(api.historyQuery(), QStringLiteral("?userKey=jdoe&limit=0&offset=0")) << "before the owner sets a page";
    // endLimit is sent as the limit and startLimit as the offset. So endLimit is a page size, not
    // an end index: it stays 20 for the second page, which gets the remaining 25 - 20 = 5 rows.
    api.endLimit = 20;
    const RestPromise first = read(api);
    ASSERT_TRUE(first.isFulfilled());
    EXPECT_EQ(first.value()->size(), 20);
    api.startLimit = 20;
    const RestPromise second = read(api);
    ASSERT_TRUE(second.isFulfilled());
    ASSERT_EQ(second.value()->size(), 5);
    EXPECT_EQ((*second.value())[0]["issueKey"].stringValue(), QStringLiteral("DESK-20"));

    const auto received = companionRequests();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].method, "GET");
    EXPECT_EQ(received[0].target, kHistory + "?userKey=jdoe&limit=20&offset=0");
    EXPECT_EQ(received[1].target, kHistory + "?userKey=jdoe&limit=20&offset=20");
    // signInToServer() leaves the jar empty, so this header shows that the session was taken from
    // the saved cookie list.
    EXPECT_EQ(received[0].header("Cookie"), std::string("JSESSIONID=") + session);
    EXPECT_TRUE(logText().contains(QStringLiteral("] : Get Notifications Rest API : ") + serverUrl()
                                   + QString::fromStdString(kHistory + "?userKey=jdoe&limit=20&offset=0")));
}

TEST_F(NotificationApiIntegrationTest, AnyJsonIsAnAnswerAndAnythingElseAFailureHoldingTheBody)
{
    signInToServer();
    struct Case {
        const char *what;
        Reply reply;
        std::optional<Json> value;          // none: a failure
        std::optional<std::string> body;    // the failure's body
    };
    // An error object is a fulfilled answer at this level; telling it from rows is left to
    // NotificationPage::parse. An empty 200 is a failure while 204, which cannot carry a body, is
    // a null value.
    const std::vector<Case> cases = {
        {"a top-level text", Reply::json(R"("x")"), Json(QStringLiteral("x")), std::nullopt},
        {"a top-level number", Reply::json("7"), Json(7), std::nullopt},
        {"an error object", Reply::json(R"({"error":"No add-on licence"})"),
         Json::parse(QByteArrayLiteral(R"({"error":"No add-on licence"})")), std::nullopt},
        {"204", Reply::empty(204), Json(), std::nullopt},
        {"200 without a body", Reply::empty(200), std::nullopt, std::nullopt},
        {"200 HTML", Reply::html("<html>login</html>"), std::nullopt, "<html>login</html>"},
        {"404", Reply::json(R"({"errorMessage":"no plugin"})", 404), std::nullopt, R"({"errorMessage":"no plugin"})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        site.script("GET", kHistory, c.reply, 1);
        NotificationApi api;
        api.endLimit = 20;
        const RestPromise answer = read(api);
        if (c.value) {
            ASSERT_TRUE(answer.isFulfilled());
            EXPECT_EQ(answer.value()->toText(), c.value->toText());
            EXPECT_EQ(answer.value()->isNull(), c.value->isNull());
            continue;
        }
        ASSERT_TRUE(answer.isRejected());
        EXPECT_TRUE(answer.error()->statusCode.has_value());
        // Despite its name, the json field holds the raw body, which may be HTML; it is unset when
        // the answer had no body, as for the empty 200.
        EXPECT_EQ(answer.error()->json.has_value(), c.body.has_value());
        if (c.body && answer.error()->json) {
            EXPECT_EQ(answer.error()->json->toStdString(), *c.body);
        }
    }
    // The three failing cases log this line: the empty 200, the HTML page and the 404.
    EXPECT_EQ(logText().count(QStringLiteral("] : ======> Response Error : GET ")), 3);
}

TEST_F(NotificationApiIntegrationTest, CloudHistoryGoesToTheHostedServiceWithoutAnyCookie)
{
    for (const bool agent : {false, true}) {
        SCOPED_TRACE(agent ? "agent" : "customer");
        site.clearRequests();
        signInToCloud(QStringLiteral("acc1"), agent);
        site.companion().setHistory("acc1", historyOf(3));
        NotificationApi api;
        api.endLimit = 10;
        const RestPromise answer = read(api);
        ASSERT_TRUE(answer.isFulfilled());
        EXPECT_EQ(answer.value()->size(), 3);
        const auto received = companionRequests();
        ASSERT_EQ(received.size(), 1u);
        // isCustomerUser is added for a customer and left out altogether for an agent, not sent as
        // false.
        EXPECT_EQ(received[0].target, std::string(testsite::CompanionRoutes::kServicePrefix)
                                          + "/NotificationsHistory?userKey=acc1&limit=10&offset=0&cloudBaseUrl="
                                          + encodedCloudUrl() + (agent ? "" : "&isCustomerUser=true"));
        EXPECT_EQ(received[0].header("Cookie"), "");
    }
}

TEST_F(NotificationApiIntegrationTest, AReadThatWouldNameNobodyIsNotSentAndKeysAreEncoded)
{
    // A missing key and an empty one must behave alike: the query comes back empty and the read is
    // rejected locally.
    for (const std::optional<QString> &key : {std::optional<QString>(), std::optional<QString>(QString())}) {
        signInToServer(key);
        NotificationApi api;
        EXPECT_EQ(api.historyQuery(), QString());
        const RestPromise answer = read(api);
        ASSERT_TRUE(answer.isRejected());
        // No status code marks a failure that did not come from an HTTP answer.
        EXPECT_FALSE(answer.error()->statusCode.has_value());
    }
    signInToCloud(std::nullopt);
    NotificationApi cloud;
    ASSERT_TRUE(read(cloud).isRejected());
    EXPECT_TRUE(companionRequests().empty());

    // Sent raw, the & would end the value and the # would cut off the rest of the URL. The history
    // is stored under the plain key, so getting its one row also shows that the site decoded the
    // same key.
    signInToServer(QStringLiteral("a&b+c#d"));
    site.companion().setHistory("a&b+c#d", historyOf(1));
    NotificationApi api;
    api.endLimit = 5;
    const RestPromise answer = read(api);
    ASSERT_TRUE(answer.isFulfilled());
    EXPECT_EQ(answer.value()->size(), 1);
    ASSERT_EQ(companionRequests().size(), 1u);
    EXPECT_EQ(companionRequests()[0].target, kHistory + "?userKey=a%26b%2Bc%23d&limit=5&offset=0");
}

} // namespace
