#include "session/RestSiteTest.h"

#include "form/screen/CreateFieldsApi.h"
#include "platform/core/HttpClient.h"
#include "site/SentRequest.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using platform::HttpFailure;
using platform::Json;
using testsite::RecordedRequest;
using testsite::Reply;

class CreateFieldsApiIntegrationTest : public RestSiteTest {
protected:
    void SetUp() override
    {
        RestSiteTest::SetUp();
        storeSite(serverUrl());
    }

    // The last request the site received.
    RecordedRequest last() const
    {
        const auto all = site.requests();
        return all.empty() ? RecordedRequest() : all.back();
    }

    static Json webFormBody()
    {
        Json body = Json::object();
        body.set("atl_token", Json("xsrf-7f3a-secret"));
        body.set("projectId", Json(10000));
        body.set("summary", Json("Printer on fire"));
        body.set("customfield_10010", Json(true));
        body.set("customfield_10011", Json(false));
        body.set("filetoconvert", Json::fromStringList({QStringLiteral("a"), QStringLiteral("b")}));
        return body;
    }
};

TEST_F(CreateFieldsApiIntegrationTest, EachCallSendsItsMethodPathBodyAndContentType)
{
    CreateFieldsApi api;
    Json rest = Json::object();
    rest.set("serviceDeskId", Json("3"));
    rest.set("requestTypeId", Json("17"));
    struct Case {
        const char *what;
        std::function<RestPromise()> call;
        std::string method;
        std::string target;
        std::string contentType;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"REST creation", [&] { return api.createIssueThroughRest(&context, rest); }, "POST",
         "/rest/servicedeskapi/request", "application/json", R"({"serviceDeskId":"3","requestTypeId":"17"})"},
        {"edit", [&] { return api.editIssueThroughRest(&context, rest); }, "POST", "/rest/jsdutils/1.0/issue/edit",
         "application/json", R"({"serviceDeskId":"3","requestTypeId":"17"})"},
        {"web form",
         [&] { return api.createIssueThroughWeb(&context, QStringLiteral("3"), QStringLiteral("17"), webFormBody()); },
         "POST", "/servicedesk/customer/portal/3/create/17", "application/x-www-form-urlencoded",
         "atl_token=xsrf-7f3a-secret&projectId=10000&summary=Printer+on+fire&customfield_10010=1"
         "&customfield_10011=0&filetoconvert=a&filetoconvert=b"},
        {"field list",
         [&] { return api.getCreateScreenFields(&context, QStringLiteral("3"), QStringLiteral("17")); }, "GET",
         "/rest/servicedeskapi/servicedesk/3/requesttype/17/field", "", ""},
        {"Insight configuration", [&] { return api.getInsightConfig(&context, QStringLiteral("17")); }, "GET",
         "/rest/insight_servicedesk/1.0/servicedesk/portalconfig?requestTypeId=17", "", ""},
        {"data-feed configuration",
         [&] { return api.getNFeedConfiguration(&context, QStringLiteral("customFieldId=10020&projectId=1")); }, "GET",
         "/rest/nfeed/3.0/nFeed/field/input/configuration?viewType=EDIT&customFieldId=10020&projectId=1", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        site.clearScripts();
        site.clearRequests();
        site.script(c.method, c.target.substr(0, c.target.find('?')), Reply::json(R"({"ok":true})"));
        const RestPromise answer = c.call();
        ASSERT_TRUE(settled(answer));
        ASSERT_TRUE(answer.isFulfilled());
        EXPECT_TRUE((*answer.value())["ok"].boolValue());
        ASSERT_EQ(site.requests().size(), 1u);
        const RecordedRequest sent = last();
        EXPECT_EQ(sent.method, c.method);
        EXPECT_EQ(sent.target, c.target);
        if (!c.contentType.empty()) {
            EXPECT_EQ(sent.header("Content-Type").substr(0, c.contentType.size()), c.contentType);
            EXPECT_EQ(sent.body, c.body);
        } else {
            EXPECT_TRUE(sent.body.empty());
        }
    }
}

TEST_F(CreateFieldsApiIntegrationTest, IdsTravelAsDataInEveryAddress)
{
    const QString id = QStringLiteral("R&D 1");
    const QString slashy = QStringLiteral("a/b?c");
    CreateFieldsApi api;
    struct Case {
        const char *what;
        std::function<RestPromise()> call;
        std::string target;
    };
    const std::vector<Case> cases = {
        {"web form", [&] { return api.createIssueThroughWeb(&context, id, slashy, Json::object()); },
         "/servicedesk/customer/portal/R%26D%201/create/a%2Fb%3Fc"},
        {"field list", [&] { return api.getCreateScreenFields(&context, slashy, id); },
         "/rest/servicedeskapi/servicedesk/a%2Fb%3Fc/requesttype/R%26D%201/field"},
        {"Insight configuration", [&] { return api.getInsightConfig(&context, id); },
         "/rest/insight_servicedesk/1.0/servicedesk/portalconfig?requestTypeId=R%26D%201"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        site.clearRequests();
        const RestPromise answer = c.call();
        ASSERT_TRUE(settled(answer));
        ASSERT_FALSE(site.requests().empty());
        EXPECT_EQ(site.requests().front().target, c.target);
    }
}

TEST_F(CreateFieldsApiIntegrationTest, AnswersAreReadByTheirRule)
{
    CreateFieldsApi api;
    const std::string restPath = "/rest/servicedeskapi/request";
    const std::string editPath = "/rest/jsdutils/1.0/issue/edit";
    const std::string webPath = "/servicedesk/customer/portal/3/create/17";
    struct Case {
        const char *what;
        std::string path;
        Reply reply;
        bool fulfilled;
        std::optional<int> status;  // of the failure
    };
    const std::vector<Case> cases = {
        {"204 empty is null", restPath, Reply::empty(204), true, {}},
        {"200 empty fails", restPath, Reply::empty(200), false, 200},
        {"web form 200 HTML fails", webPath, Reply::html("<html><body>Thanks</body></html>"), false, 200},
        // A sign-in page a redirect ended on is no saved edit.
        {"edit 200 HTML fails", editPath, Reply::html("<html>Log in</html>"), false, 200},
        {"edit 200 JSON is taken", editPath, Reply::json("null"), true, {}},
        {"edit 200 empty is null", editPath, Reply::empty(200), true, {}},
        {"edit 403 fails", editPath, Reply::json(R"({"errorMessage":"no"})", 403), false, 403},
        {"500 fails", restPath, Reply::json(R"({"errorMessage":"boom"})", 500), false, 500},
    };
    // A request as the form raises it: the site refuses one without its desk and type.
    const Json raised = Json::object()
                            .set("serviceDeskId", Json(QStringLiteral("3")))
                            .set("requestTypeId", Json(QStringLiteral("17")))
                            .set("requestFieldValues", Json::object());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        site.clearScripts();
        site.script("POST", c.path, c.reply);
        const RestPromise answer = c.path == restPath   ? api.createIssueThroughRest(&context, raised)
                                   : c.path == editPath ? api.editIssueThroughRest(&context, Json::object())
                                                        : api.createIssueThroughWeb(&context, QStringLiteral("3"),
                                                                                    QStringLiteral("17"), Json::object());
        ASSERT_TRUE(settled(answer));
        ASSERT_EQ(answer.isFulfilled(), c.fulfilled);
        if (c.fulfilled) {
            EXPECT_TRUE(answer.value()->isNull());
        } else {
            EXPECT_EQ(answer.error()->statusCode, c.status);
            EXPECT_TRUE(answer.error()->responseHeader.has_value());
        }
    }
}

TEST_F(CreateFieldsApiIntegrationTest, InsightFallsBackToTheOlderPathOnce)
{
    CreateFieldsApi api;
    const std::string first = "/rest/insight_servicedesk/1.0/servicedesk/portalconfig";
    const std::string second = "/rest/insight/1.0/servicedesk/portalconfig";
    site.script("GET", first, Reply::json(R"({"errorMessage":"no such add-on"})", 404));
    site.script("GET", second, Reply::json(R"([{"customFieldId":10030}])"));
    RestPromise answer = api.getInsightConfig(&context, QStringLiteral("17"));
    ASSERT_TRUE(settled(answer));
    ASSERT_TRUE(answer.isFulfilled());
    EXPECT_EQ((*answer.value())[0]["customFieldId"].intValue(), 10030);
    auto sent = site.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].target, first + "?requestTypeId=17");
    EXPECT_EQ(sent[1].target, second + "?requestTypeId=17");

    // Both fail: the second failure is the answer.
    site.clearScripts();
    site.clearRequests();
    site.script("GET", first, Reply::empty(404));
    site.script("GET", second, Reply::empty(500));
    answer = api.getInsightConfig(&context, QStringLiteral("17"));
    ASSERT_TRUE(settled(answer));
    ASSERT_TRUE(answer.isRejected());
    EXPECT_EQ(answer.error()->statusCode, 500);
    EXPECT_EQ(site.requests().size(), 2u);
}

TEST_F(CreateFieldsApiIntegrationTest, AFailedWebFormPostLogsTheFieldValuesButNeverTheToken)
{
    CreateFieldsApi api;
    site.script("POST", "/servicedesk/customer/portal/3/create/17", Reply::json(R"({"errorMessage":"bad"})", 400));
    const RestPromise answer =
        api.createIssueThroughWeb(&context, QStringLiteral("3"), QStringLiteral("17"), webFormBody());
    ASSERT_TRUE(settled(answer));
    ASSERT_TRUE(answer.isRejected());
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("Create Issue Through Web Api :"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Printer on fire"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("customfield_10010"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("xsrf-7f3a-secret"))) << log.toStdString();
}

TEST_F(CreateFieldsApiIntegrationTest, CancellingOneCallLeavesTheOtherInFlight)
{
    CreateFieldsApi api;
    Reply slow = Reply::json(R"({"key":"SD-1"})");
    slow.withDelay(400);
    site.script("POST", "/rest/servicedeskapi/request", slow);
    site.script("POST", "/servicedesk/customer/portal/3/create/17", slow);
    SentRequest mine;
    SentRequest theirs;
    const RestPromise cancelled = api.createIssueThroughRest(&context, Json::object(), mine);
    const RestPromise kept =
        api.createIssueThroughWeb(&context, QStringLiteral("3"), QStringLiteral("17"), Json::object(), theirs);
    ASSERT_NE(mine.id(), 0u);
    ASSERT_NE(mine.id(), theirs.id());
    EXPECT_TRUE(mine.cancel());
    ASSERT_TRUE(settled(cancelled));
    ASSERT_TRUE(cancelled.isRejected());
    EXPECT_FALSE(cancelled.error()->statusCode.has_value());
    ASSERT_TRUE(settled(kept));
    ASSERT_TRUE(kept.isFulfilled());
    EXPECT_EQ((*kept.value())["key"].stringValue(), QStringLiteral("SD-1"));
    EXPECT_FALSE(mine.cancel()) << "nothing left to cancel";
}

} // namespace
