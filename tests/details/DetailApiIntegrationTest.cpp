#include "session/RestSiteTest.h"

#include "RequestRoutes.h"
#include "details/DetailApi.h"
#include "platform/core/AppSettings.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using platform::Json;
using testsite::Reply;
using testsite::RequestRoutes;

using Operation = std::function<RestPromise(const DetailApi &, QObject *)>;

const QString kUnsubscribe = QStringLiteral("com.atlassian.servicedesk:cr-unsubscribe-notification");

class DetailApiIntegrationTest : public RestSiteTest {
protected:
    void SetUp() override
    {
        RestSiteTest::SetUp();
        useDataFeedServiceOf(site);
    }

    void useDataFeedServiceOf(testsite::FakeSite &service)
    {
        services->settings().set(QStringLiteral("nFeedCloudServiceURL"),
                                 toQString(service.url() + RequestRoutes::kDataFeedServicePath));
    }

    QString dataFeedService() const
    {
        return services->settings().nFeedCloudServiceURL();
    }

    // The promise once settled, checked to have been.
    RestPromise run(const Operation &operation)
    {
        const DetailApi api;
        const RestPromise answer = operation(api, &context);
        EXPECT_TRUE(settled(answer));
        return answer;
    }

    static qsizetype failureGroups() { return logText().count(QStringLiteral("] : ======> Response Error : ")); }

    static bool logHas(const QString &message, const QString &value)
    {
        return logText().contains(QStringLiteral("] : ") + message + u' ' + value);
    }
};

TEST_F(DetailApiIntegrationTest, EachOperationSendsItsRequestAndLogsBothEnds)
{
    storeSite(serverUrl());
    const QString address = serverUrl();
    struct Case {
        const char *what;
        Operation operation;
        std::string method;
        std::string target;
        std::vector<std::pair<const char *, std::string>> headers;
        std::string body;
        QString logMessage;
        QString logValue;
        QString successMessage;
        std::function<void(const Json &)> answer;
    };
    const std::vector<std::pair<const char *, std::string>> approvalHeaders = {{"X-Atlassian-Token", "no-check"},
                                                                              {"X-ExperimentalApi", "opt-in"}};
    const std::vector<Case> cases = {
        {"request", [](const DetailApi &a, QObject *c) { return a.getRequest(c, QStringLiteral("DESK-1")); }, "GET",
         "/rest/servicedeskapi/request/DESK-1?expand=serviceDesk", {}, "", QStringLiteral("Details Rest API :"),
         address + QStringLiteral("/rest/servicedeskapi/request/DESK-1?expand=serviceDesk"),
         QStringLiteral("======> Response Success Details Rest API:"),
         [](const Json &j) {
             EXPECT_EQ(j["issueId"].stringValue(), QStringLiteral("10010"));
             EXPECT_EQ(j["serviceDesk"]["projectKey"].stringValue(), QStringLiteral("DESK"));
             EXPECT_EQ(j["reporter"]["key"].stringValue(), QStringLiteral("demo"));
         }},
        {"attachments",
         [](const DetailApi &a, QObject *c) { return a.getRequestAttachments(c, QStringLiteral("DESK-1")); }, "GET",
         "/rest/servicedeskapi/request/DESK-1/attachment", {}, "", QStringLiteral("Details Attachments Rest API :"),
         address + QStringLiteral("/rest/servicedeskapi/request/DESK-1/attachment"),
         QStringLiteral("======> Response Success Details Attachments Rest API:"),
         [address](const Json &j) {
             EXPECT_EQ(j["values"][0]["filename"].stringValue(), QStringLiteral("screen.png"));
             EXPECT_EQ(j["values"][0]["_links"]["content"].stringValue(),
                       address + QStringLiteral("/secure/attachment/10100/screen.png"));
         }},
        {"approvals", [](const DetailApi &a, QObject *c) { return a.getApprovals(c, QStringLiteral("DESK-1")); },
         "GET", "/rest/servicedeskapi/request/DESK-1/approval", approvalHeaders, "",
         QStringLiteral("Get Approvals Rest API :"), address + QStringLiteral("/rest/servicedeskapi/request/DESK-1/approval"),
         QStringLiteral("======> Response Success Get Approvals Rest API:"),
         [](const Json &j) {
             // The older, decided approval first; the newest waits for the customer.
             ASSERT_EQ(j["values"].size(), 2);
             EXPECT_EQ(j["values"][1]["id"].stringValue(), QStringLiteral("7"));
             EXPECT_EQ(j["values"][1]["finalDecision"].stringValue(), QStringLiteral("pending"));
         }},
        {"decision",
         [](const DetailApi &a, QObject *c) {
             return a.answerApproval(c, QStringLiteral("DESK-1"), QStringLiteral("7"), QStringLiteral("approve"));
         },
         "POST", "/rest/servicedeskapi/request/DESK-1/approval/7", approvalHeaders, R"({"decision":"approve"})",
         // The request entry leaves the approval id out.
         QStringLiteral("Answer ApprovalRest API :"), address + QStringLiteral("/rest/servicedeskapi/request/DESK-1/approval/"),
         QStringLiteral("======> Response Success Answer ApprovalRest API:"),
         [](const Json &j) { EXPECT_EQ(j["finalDecision"].stringValue(), QStringLiteral("approved")); }},
        {"transitions", [](const DetailApi &a, QObject *c) { return a.getTransitions(c, QStringLiteral("DESK-1")); },
         "GET", "/rest/servicedeskapi/request/DESK-1/transition", {{"X-ExperimentalApi", "opt-in"}}, "",
         QStringLiteral("Transition Dialog Rest API :"),
         address + QStringLiteral("/rest/servicedeskapi/request/DESK-1/transition"),
         QStringLiteral("======> Response Success Transition Dialog Rest API:"),
         [](const Json &j) { EXPECT_EQ(j["values"][0]["id"].stringValue(), QStringLiteral("11")); }},
        {"transition with an empty comment",
         [](const DetailApi &a, QObject *c) {
             return a.performTransition(c, QStringLiteral("DESK-1"), QStringLiteral("11"), QString());
         },
         "POST", "/rest/servicedeskapi/request/DESK-1/transition/", {{"X-ExperimentalApi", "opt-in"}},
         R"({"id":"11","additionalComment":{"body":""}})", QStringLiteral("Create Transition Rest API :"),
         address + QStringLiteral("/rest/servicedeskapi/request/DESK-1/transition/"),
         QStringLiteral("======> Response Success Create Transition Rest API :"),
         [](const Json &j) { EXPECT_TRUE(j.isNull()) << "the site answers 204"; }},
        {"server share",
         [](const DetailApi &a, QObject *c) {
             return a.shareRequest(c, {QStringLiteral("jdoe")}, {}, QStringLiteral("DESK-1"));
         },
         "PUT", "/rest/servicedesk/1/customer/participants/DESK-1/share", {},
         R"({"usernames":["jdoe"],"organisationIds":[]})", QStringLiteral("Share With Rest API :"),
         address + QStringLiteral("/rest/servicedesk/1/customer/participants/DESK-1/share"),
         QStringLiteral("======> Response Success Share With Rest API:"), [](const Json &j) { EXPECT_TRUE(j.isNull()); }},
        {"subscribe",
         [](const DetailApi &a, QObject *c) {
             return a.setNotificationSubscription(c, DetailApi::subscribeActionKey(), QStringLiteral("10010"));
         },
         "PUT", "/rest/servicedesk/1/customer/notification/subscription/10010", {}, "",
         QStringLiteral("Enable or disable Rest API :"),
         address + QStringLiteral("/rest/servicedesk/1/customer/notification/subscription/10010"),
         QStringLiteral("======> Response Success Enable or disable Rest API:"),
         [](const Json &j) { EXPECT_TRUE(j.isNull()); }},
        {"insight", [](const DetailApi &a, QObject *c) { return a.getInsightValues(c, QStringLiteral("DESK-1")); },
         "GET", "/rest/insight_servicedesk/1.0/servicedesk/insightvalues?issueKey=DESK-1", {}, "",
         QStringLiteral("Get Insight Details Rest API :"),
         address + QStringLiteral("/rest/insight_servicedesk/1.0/servicedesk/insightvalues?issueKey=DESK-1"),
         QStringLiteral("======> Response Success Get Insight Details Rest API:"),
         [](const Json &j) { EXPECT_EQ(j[0]["customFieldId"].stringValue(), QStringLiteral("customfield_10200")); }},
        {"data-feed values",
         [](const DetailApi &a, QObject *c) {
             return a.getDataFeedCloudValues(c, QStringLiteral("10010"), QStringLiteral("t0k"));
         },
         "GET", std::string(RequestRoutes::kDataFeedServicePath) + "/api/items-values/v2/portal/issue/10010",
         {{"authorization", "JWT t0k"}}, "", QStringLiteral("Get nFeed In Create Screen :"),
         dataFeedService() + QStringLiteral("/api/items-values/v2/portal/issue/10010"),
         QStringLiteral("======> Response Success Get nFeed In Create Screen:"),
         [](const Json &j) { EXPECT_EQ(j["itemsValues"][0]["name"].stringValue(), QStringLiteral("Cost centre")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        site.clearRequests();
        const RestPromise answer = run(c.operation);
        ASSERT_TRUE(answer.isFulfilled()) << (answer.error() && answer.error()->json ? answer.error()->json->toStdString() : "");
        c.answer(*answer.value());

        const auto received = site.requests();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].method, c.method);
        EXPECT_EQ(received[0].target, c.target);
        for (const auto &[name, value] : c.headers)
            EXPECT_EQ(received[0].header(name), value) << name;
        EXPECT_EQ(received[0].body, c.body);
        EXPECT_EQ(received[0].header("Content-Type"), c.body.empty() ? "" : "application/json");

        // The request entry names the address as built, the success entry the sent request; a
        // decision names the request once more after that.
        const QStringList entries = logEntries();
        const qsizetype successEntries = c.target.find("/approval/") != std::string::npos ? 2 : 1;
        ASSERT_GE(entries.size(), 1 + successEntries);
        const QString &request = entries[entries.size() - 1 - successEntries];
        EXPECT_TRUE(request.startsWith(QStringLiteral("[INFO ")));
        EXPECT_TRUE(request.endsWith(QStringLiteral("] : ") + c.logMessage + u' ' + c.logValue)) << request.toStdString();
        const QString &success = entries[entries.size() - successEntries];
        EXPECT_TRUE(success.contains(QStringLiteral("] : ") + c.successMessage + u' ' + toQString(c.method) + u' '))
            << success.toStdString();
        if (successEntries == 2) {
            EXPECT_TRUE(entries.last().contains(QStringLiteral("] : Request Rest API : POST ") + address
                                                + QStringLiteral("/rest/servicedeskapi/request/DESK-1/approval/7")))
                << entries.last().toStdString();
        }
    }
    EXPECT_FALSE(logText().contains(QStringLiteral("t0k"))) << "the add-on token never reaches the log";
    EXPECT_EQ(failureGroups(), 0);
}

TEST_F(DetailApiIntegrationTest, KeysIdsAndTokensCannotChangeTheAddress)
{
    storeSite(serverUrl());
    // Keys arrive from links and push messages: whatever they hold stays one path segment
    // or one query value, and the log still shows them as given.
    site.script("PUT", "/rest/servicedesk/1/customer/participants/DESK 1/share", Reply::empty(204));
    struct Case {
        const char *what;
        Operation operation;
        std::string target;
        bool fulfilled;
        QString logged;
    };
    const std::vector<Case> cases = {
        {"space in a request key", [](const DetailApi &a, QObject *c) { return a.getRequest(c, QStringLiteral("DESK 1")); },
         "/rest/servicedeskapi/request/DESK%201?expand=serviceDesk", false,
         QStringLiteral("Details Rest API : ") + serverUrl() + QStringLiteral("/rest/servicedeskapi/request/DESK 1?expand=serviceDesk")},
        {"query characters in an Insight key",
         [](const DetailApi &a, QObject *c) { return a.getInsightValues(c, QStringLiteral("A&b=c")); },
         "/rest/insight_servicedesk/1.0/servicedesk/insightvalues?issueKey=A%26b%3Dc", true,
         QStringLiteral("Get Insight Details Rest API : ") + serverUrl()
             + QStringLiteral("/rest/insight_servicedesk/1.0/servicedesk/insightvalues?issueKey=A&b=c")},
        {"a question mark in a key", [](const DetailApi &a, QObject *c) { return a.getApprovals(c, QStringLiteral("DESK-1?x=1")); },
         "/rest/servicedeskapi/request/DESK-1%3Fx%3D1/approval", false, QString()},
        {"a slash in an approval id",
         [](const DetailApi &a, QObject *c) {
             return a.answerApproval(c, QStringLiteral("DESK-1"), QStringLiteral("7/../8"), QStringLiteral("approve"));
         },
         "/rest/servicedeskapi/request/DESK-1/approval/7%2F..%2F8", false, QString()},
        {"a hash in a transition key",
         [](const DetailApi &a, QObject *c) {
             return a.performTransition(c, QStringLiteral("DESK#1"), QStringLiteral("11"), QStringLiteral("done"));
         },
         "/rest/servicedeskapi/request/DESK%231/transition/", false, QString()},
        {"space in a shared key",
         [](const DetailApi &a, QObject *c) {
             return a.shareRequest(c, {QStringLiteral("jdoe")}, {}, QStringLiteral("DESK 1"));
         },
         "/rest/servicedesk/1/customer/participants/DESK%201/share", true,
         QStringLiteral("Share With Rest API : ") + serverUrl() + QStringLiteral("/rest/servicedesk/1/customer/participants/DESK 1/share")},
        {"space in a subscription id",
         [](const DetailApi &a, QObject *c) {
             return a.setNotificationSubscription(c, kUnsubscribe, QStringLiteral("100 10"));
         },
         "/rest/servicedesk/1/customer/notification/subscription/100%2010", false, QString()},
        {"space in a data-feed id",
         [](const DetailApi &a, QObject *c) {
             return a.getDataFeedCloudValues(c, QStringLiteral("100 10"), QStringLiteral("t0k"));
         },
         std::string(RequestRoutes::kDataFeedServicePath) + "/api/items-values/v2/portal/issue/100%2010", true,
         QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        site.clearRequests();
        const RestPromise answer = run(c.operation);
        EXPECT_EQ(answer.isFulfilled(), c.fulfilled);
        const auto received = site.requests();
        ASSERT_EQ(received.size(), 1u) << "sent, never refused for its text";
        EXPECT_EQ(received[0].target, c.target);
        if (!c.logged.isEmpty()) {
            EXPECT_TRUE(logText().contains(QStringLiteral("] : ") + c.logged + u'\n')) << c.logged.toStdString();
        }
    }
}

TEST_F(DetailApiIntegrationTest, CloudSitesShareByAccountIdAtTheirOwnAddress)
{
    storeSite(cloudUrl());
    const RestPromise shared = run([](const DetailApi &a, QObject *c) {
        return a.shareRequest(c, {}, {QStringLiteral("7")}, QStringLiteral("DESK-1"));
    });
    ASSERT_TRUE(shared.isFulfilled());
    EXPECT_TRUE(shared.value()->isNull());
    const auto received = cloudSite().requests();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "PUT");
    EXPECT_EQ(received[0].target, "/rest/servicedesk/1/customer/participants/DESK-1/add");
    EXPECT_EQ(received[0].body, R"({"accountIds":[],"organisationIds":["7"]})");
    // Support reads the server's address in the log on either kind of site.
    EXPECT_TRUE(logHas(QStringLiteral("Share With Rest API :"),
                       cloudUrl() + QStringLiteral("/rest/servicedesk/1/customer/participants/DESK-1/share\n")));

    // The cloud site's own request: its people are named by account id.
    const RestPromise request = run([](const DetailApi &a, QObject *c) { return a.getRequest(c, QStringLiteral("DESK-1")); });
    ASSERT_TRUE(request.isFulfilled());
    EXPECT_EQ((*request.value())["reporter"]["accountId"].stringValue(), QStringLiteral("5b10ac8d82e05b22cc7d4ef5"));
    EXPECT_EQ((*request.value())["reporter"]["key"].stringValue(), QString());
    EXPECT_EQ(failureGroups(), 0);
}

TEST_F(DetailApiIntegrationTest, OnlyTheExactSubscribeKeySubscribes)
{
    storeSite(serverUrl());
    struct Case {
        QString key;
        std::string method;
    };
    const std::vector<Case> cases = {
        {DetailApi::subscribeActionKey(), "PUT"},
        {kUnsubscribe, "DELETE"},
        {QStringLiteral("COM.ATLASSIAN.SERVICEDESK:CR-SUBSCRIBE-NOTIFICATION"), "DELETE"},
        {QStringLiteral("com.atlassian.servicedesk:cr-subscribe-notification "), "DELETE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        site.clearRequests();
        const QString key = c.key;
        const RestPromise answer = run([key](const DetailApi &a, QObject *ctx) {
            return a.setNotificationSubscription(ctx, key, QStringLiteral("10010"));
        });
        EXPECT_TRUE(answer.isFulfilled());
        const auto received = site.requests();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].method, c.method);
        EXPECT_EQ(received[0].target, "/rest/servicedesk/1/customer/notification/subscription/10010");
        EXPECT_TRUE(received[0].body.empty());
        EXPECT_EQ(received[0].header("Content-Type"), "");
    }
}

TEST_F(DetailApiIntegrationTest, EachFailureIsLoggedOnceBeforeTheRejection)
{
    storeSite(serverUrl());
    const std::string transitionPath = "/rest/servicedeskapi/request/DESK-1/transition/";
    struct Case {
        const char *what;
        Reply reply;
        std::optional<int> status;
        std::optional<std::string> body;
    };
    const std::vector<Case> cases = {
        {"empty 200", Reply::empty(200), 200, std::nullopt},
        {"HTML 200", Reply::html("<html><body>Log in</body></html>"), 200, "<html><body>Log in</body></html>"},
        {"error status", Reply::json(R"({"errorMessage":"No such transition"})", 400), 400,
         R"({"errorMessage":"No such transition"})"},
        {"dropped connection", [] { Reply r; r.drop = true; return r; }(), std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        site.clearScripts();
        site.script("POST", transitionPath, c.reply);
        const qsizetype before = failureGroups();
        const QString logBefore = logText();
        QString logAtRejection;
        const DetailApi api;
        const RestPromise answer =
            api.performTransition(&context, QStringLiteral("DESK-1"), QStringLiteral("11"), QStringLiteral("Fixed"))
                .catchError(&context, [&](const HttpErrorHandler &) { logAtRejection = logText(); });
        ASSERT_TRUE(settled(answer));
        ASSERT_TRUE(answer.isRejected());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !logAtRejection.isEmpty(); }, 10000));
        const HttpErrorHandler &error = *answer.error();
        EXPECT_EQ(error.statusCode, c.status);
        EXPECT_EQ(error.responseHeader.has_value(), c.status.has_value());
        ASSERT_EQ(error.json.has_value(), c.body.has_value());
        if (c.body) {
            EXPECT_EQ(error.json->toStdString(), *c.body);
        }

        EXPECT_EQ(failureGroups(), before + 1);
        EXPECT_EQ(logAtRejection.count(QStringLiteral("] : ======> Response Error : ")), before + 1)
            << "written before the caller hears of it";
        const QString group = logAtRejection.mid(logBefore.size());
        EXPECT_TRUE(group.contains(QStringLiteral("] : ======> Response Error Header : ")));
        EXPECT_TRUE(group.contains(
            QStringLiteral("] : ======> Response Error Parameters : {\"id\":\"11\",\"additionalComment\":{\"body\":\"Fixed\"}}")));
        EXPECT_EQ(group.contains(QStringLiteral("] : ======> Response Error StatusCode : ")), c.status.has_value());
    }

    // A failed Insight read names neither headers nor a body.
    site.script("GET", "/rest/insight_servicedesk/1.0/servicedesk/insightvalues", Reply::json(R"({"errorMessage":"Down"})", 500));
    const QString logBefore = logText();
    const RestPromise insight = run([](const DetailApi &a, QObject *c) { return a.getInsightValues(c, QStringLiteral("DESK-1")); });
    ASSERT_TRUE(insight.isRejected());
    EXPECT_EQ(insight.error()->statusCode, 500);
    const QString group = logText().mid(logBefore.size());
    EXPECT_EQ(group.count(QStringLiteral("] : ======> Response Error : ")), 1);
    EXPECT_FALSE(group.contains(QStringLiteral("Response Error Header")));
    EXPECT_FALSE(group.contains(QStringLiteral("Response Error Parameters")));
    EXPECT_TRUE(group.contains(QStringLiteral("] : ======> Response Error Message : {\"errorMessage\":\"Down\"}")));
}

TEST_F(DetailApiIntegrationTest, ACallThatCannotBeMadeFailsAtOnceAndSendsNothing)
{
    struct Case {
        const char *what;
        bool siteStored;
        bool serviceSet;
        Operation operation;
    };
    const std::vector<Case> cases = {
        {"no site, request", false, true, [](const DetailApi &a, QObject *c) { return a.getRequest(c, QStringLiteral("DESK-1")); }},
        {"no site, attachments", false, true,
         [](const DetailApi &a, QObject *c) { return a.getRequestAttachments(c, QStringLiteral("DESK-1")); }},
        {"no site, approvals", false, true, [](const DetailApi &a, QObject *c) { return a.getApprovals(c, QStringLiteral("DESK-1")); }},
        {"no site, decision", false, true,
         [](const DetailApi &a, QObject *c) {
             return a.answerApproval(c, QStringLiteral("DESK-1"), QStringLiteral("7"), QStringLiteral("decline"));
         }},
        {"no site, transitions", false, true,
         [](const DetailApi &a, QObject *c) { return a.getTransitions(c, QStringLiteral("DESK-1")); }},
        {"no site, transition", false, true,
         [](const DetailApi &a, QObject *c) {
             return a.performTransition(c, QStringLiteral("DESK-1"), QStringLiteral("11"), QString());
         }},
        {"no site, share", false, true,
         [](const DetailApi &a, QObject *c) { return a.shareRequest(c, {QStringLiteral("jdoe")}, {}, QStringLiteral("DESK-1")); }},
        {"no site, subscription", false, true,
         [](const DetailApi &a, QObject *c) {
             return a.setNotificationSubscription(c, DetailApi::subscribeActionKey(), QStringLiteral("10010"));
         }},
        {"no site, Insight", false, true,
         [](const DetailApi &a, QObject *c) { return a.getInsightValues(c, QStringLiteral("DESK-1")); }},
        {"no data-feed service", true, false,
         [](const DetailApi &a, QObject *c) {
             return a.getDataFeedCloudValues(c, QStringLiteral("10010"), QStringLiteral("t0k"));
         }},
        // An empty key would name the list of all requests, an empty id the approvals' root.
        {"empty key", true, true, [](const DetailApi &a, QObject *c) { return a.getRequest(c, QString()); }},
        {"empty approval id", true, true,
         [](const DetailApi &a, QObject *c) {
             return a.answerApproval(c, QStringLiteral("DESK-1"), QString(), QStringLiteral("approve"));
         }},
        {"token with a line break", true, true,
         [](const DetailApi &a, QObject *c) {
             return a.getDataFeedCloudValues(c, QStringLiteral("10010"), QStringLiteral("t0k\r\nX-Evil: 1"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        storeSite(c.siteStored ? serverUrl() : QString());
        if (c.serviceSet)
            useDataFeedServiceOf(site);
        else
            services->settings().set(QStringLiteral("nFeedCloudServiceURL"), QString());
        const qsizetype before = failureGroups();
        const DetailApi api;
        const RestPromise answer = c.operation(api, &context);
        ASSERT_TRUE(answer.isRejected()) << "rejected before anything is sent";
        EXPECT_FALSE(answer.error()->statusCode.has_value());
        EXPECT_FALSE(answer.error()->responseHeader.has_value());
        EXPECT_EQ(failureGroups(), before + 1);
    }
    QTest::qWait(50);
    EXPECT_TRUE(site.requests().empty());
    EXPECT_FALSE(logText().contains(QStringLiteral("t0k"))) << "not even a refused token";
}

TEST_F(DetailApiIntegrationTest, DecisionsAndTransitionsShowInTheSitesLaterAnswers)
{
    storeSite(serverUrl());
    ASSERT_TRUE(run([](const DetailApi &a, QObject *c) {
                    return a.answerApproval(c, QStringLiteral("DESK-1"), QStringLiteral("7"), QStringLiteral("decline"));
                }).isFulfilled());
    const RestPromise approvals = run([](const DetailApi &a, QObject *c) { return a.getApprovals(c, QStringLiteral("DESK-1")); });
    ASSERT_TRUE(approvals.isFulfilled());
    EXPECT_EQ((*approvals.value())["values"][1]["finalDecision"].stringValue(), QStringLiteral("declined"));
    EXPECT_FALSE((*approvals.value())["values"][1]["canAnswerApproval"].boolValue());
    const RestPromise again = run([](const DetailApi &a, QObject *c) {
        return a.answerApproval(c, QStringLiteral("DESK-1"), QStringLiteral("7"), QStringLiteral("approve"));
    });
    ASSERT_TRUE(again.isRejected());
    EXPECT_EQ(again.error()->statusCode, 400);

    // The transition may name the request by its id.
    ASSERT_TRUE(run([](const DetailApi &a, QObject *c) {
                    return a.performTransition(c, QStringLiteral("10010"), QStringLiteral("21"), QStringLiteral("Works again"));
                }).isFulfilled());
    const RestPromise request = run([](const DetailApi &a, QObject *c) { return a.getRequest(c, QStringLiteral("DESK-1")); });
    ASSERT_TRUE(request.isFulfilled());
    EXPECT_EQ((*request.value())["currentStatus"]["status"].stringValue(), QStringLiteral("Resolved"));
    const RestPromise transitions = run([](const DetailApi &a, QObject *c) { return a.getTransitions(c, QStringLiteral("DESK-1")); });
    ASSERT_TRUE(transitions.isFulfilled());
    EXPECT_EQ((*transitions.value())["values"].size(), 0);
}

} // namespace
