#include "session/RestSiteTest.h"

#include "AddonServiceRoutes.h"
#include "form/fields/datafeed/NFeedOptionQuery.h"
#include "form/fields/datafeed/NFeedOptionReply.h"
#include "form/fields/datafeed/NFeedRestApi.h"
#include "session/CommonErrors.h"
#include "support/JsonText.h"

#include <string>
#include <vector>

namespace {

using platform::Json;
using testsite::AddonServiceRoutes;
using testsite::RecordedRequest;
using testsite::Reply;

constexpr const char *kNFeedRestApiOptionsPath = "/rest/nfeed/3.0/nFeed/field/input/options";

// The data-feed add-on's resource of the fake server site, and its cloud service under the
// same address.
class NFeedRestApiIntegrationTest : public RestSiteTest {
protected:
    void SetUp() override
    {
        RestSiteTest::SetUp();
        storeSite(serverUrl());
        services->settings().set(QStringLiteral("nFeedCloudServiceURL"),
                                 toQString(site.url() + AddonServiceRoutes::kDataFeedServicePath));
    }

    RestPromise ask(const NFeedOptionQuery::Input &input, NFeedOptionQuery::Caller caller)
    {
        const RestPromise answer = NFeedRestApi().nFeedOptionApi(&context, NFeedOptionQuery::build(caller, input));
        EXPECT_TRUE(settled(answer));
        return answer;
    }

    static NFeedOptionQuery::Input office(const char *country, const char *typed = "")
    {
        NFeedOptionQuery::Input input;
        input.fieldId = QStringLiteral("customfield_10301");
        input.projectKey = QStringLiteral("10000");
        input.requestTypeId = QStringLiteral("7");
        input.values = Json::object().set("customfield_10300", Json::fromStringList({QString::fromUtf8(country)}));
        input.directParentIds = Json::fromStringList({QStringLiteral("customfield_10300")});
        input.userInput = QString::fromUtf8(typed);
        return input;
    }

    static QStringList ids(const RestPromise &answer)
    {
        QStringList out;
        if (answer.value()) {
            for (const NFeedSelectDataHolder &option : NFeedOptionReply::readServer(*answer.value()).options)
                out.append(option.id.value_or(QString()));
        }
        return out;
    }
};

TEST_F(NFeedRestApiIntegrationTest, TheOptionQueryReachesTheSiteAsBuilt)
{
    NFeedOptionQuery::Input input;
    input.fieldId = QStringLiteral("customfield_1");
    input.projectKey = QStringLiteral("10000");
    input.requestTypeId = QStringLiteral("7");
    input.start = {QStringLiteral("D1"), QStringLiteral("D2")};
    input.values = parsed(R"({"customfield_2":["5"]})");
    input.directParentIds = parsed(R"(["customfield_2","customfield_3"])");
    const RestPromise answer = ask(input, NFeedOptionQuery::Caller::Field);
    ASSERT_TRUE(answer.value());
    EXPECT_EQ((*answer.value())["options"].toText(), QStringLiteral("[]"));

    const auto sent = site.requestsTo(kNFeedRestApiOptionsPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].header("Content-Type").rfind("application/json", 0), 0u);
    EXPECT_EQ(parsed(sent[0].body).toText(),
              parsed(R"({"customFieldId":"customfield_1","userInput":"","view":"EDIT",)"
                     R"("fieldContext":{"isJsd":"true","projectKey":"10000","requestTypeId":"7"},)"
                     R"("formData":{"customfield_1":["D1","D2"],"customfield_2":["5"],"customfield_3":[]},"startIndex":0})")
                  .toText());
}

TEST_F(NFeedRestApiIntegrationTest, TheSiteNarrowsByParentsTypedTextAndPage)
{
    NFeedOptionQuery::Input countries;
    countries.fieldId = QStringLiteral("customfield_10300");
    const auto page = [countries](int start) {
        NFeedOptionQuery::Input input = countries;
        input.startIndex = start;
        return input;
    };
    struct Case {
        const char *what;
        NFeedOptionQuery::Input input;
        NFeedOptionQuery::Caller caller;
        std::vector<const char *> first;
        int count;
        bool hasNext;
    };
    const std::vector<Case> cases{
        {"a parent's value narrows", office("FR"), NFeedOptionQuery::Caller::Field, {"PAR", "LYO"}, 2, false},
        {"another value", office("NO"), NFeedOptionQuery::Caller::Field, {"OSL"}, 1, false},
        {"typed text matches the label's text, case ignored", office("DE", "BERLIN"),
         NFeedOptionQuery::Caller::ChoicePopUp, {"BER"}, 1, false},
        {"markup is no text", office("DE", "b>"), NFeedOptionQuery::Caller::ChoicePopUp, {}, 0, false},
        {"a table's second page", page(20), NFeedOptionQuery::Caller::PagedTable, {"GR", "HR"}, 20, true},
        {"its third and last page", page(40), NFeedOptionQuery::Caller::PagedTable, {"AU", "NZ"}, 5, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const RestPromise answer = ask(c.input, c.caller);
        ASSERT_TRUE(answer.value());
        const QStringList got = ids(answer);
        EXPECT_EQ(got.size(), c.count);
        for (size_t i = 0; i < c.first.size() && qsizetype(i) < got.size(); ++i)
            EXPECT_EQ(got[qsizetype(i)], QString::fromUtf8(c.first[i]));
        EXPECT_EQ((*answer.value())["hasNext"].boolValue(), c.hasNext);
    }
}

TEST_F(NFeedRestApiIntegrationTest, AnyJsonAnswerFulfilsAndAFailureCarriesStatusAndBody)
{
    site.script("POST", kNFeedRestApiOptionsPath, Reply::json("true"), 1);
    const RestPromise bare = NFeedRestApi().nFeedOptionApi(&context, Json::object());
    ASSERT_TRUE(settled(bare));
    ASSERT_TRUE(bare.value());
    EXPECT_EQ(*bare.value(), Json(true));

    site.script("POST", kNFeedRestApiOptionsPath, Reply::json(R"({"message":"feed down"})", 500), 1);
    const RestPromise failed = NFeedRestApi().nFeedOptionApi(&context, Json::object());
    ASSERT_TRUE(settled(failed));
    ASSERT_TRUE(failed.error());
    EXPECT_EQ(failed.error()->statusCode, std::optional<int>(500));
    EXPECT_EQ(failed.error()->json, std::optional<QByteArray>(QByteArrayLiteral(R"({"message":"feed down"})")));

    // Without a stored site nothing goes out.
    storeSite(QString());
    site.clearRequests();
    const RestPromise nowhere = NFeedRestApi().nFeedOptionApi(&context, Json::object());
    ASSERT_TRUE(settled(nowhere));
    EXPECT_TRUE(nowhere.error());
    EXPECT_TRUE(site.requests().empty());
}

TEST_F(NFeedRestApiIntegrationTest, TheCloudRequestEncodesEachIdAndValueAndSendsTheHeaderAsKept)
{
    struct Case {
        const char *what;
        const char *field;
        const char *type;
        const char *values;
        std::string target;
    };
    const std::string base = std::string(AddonServiceRoutes::kDataFeedServicePath) + "/api/items-options/v2/portal/";
    const std::vector<Case> cases{
        {"two parents with values", "customfield_1", "7", R"({"d1":["a","b"],"d2":["c"]})",
         base + "customfield_1?projectId=10000&ticketTypeId=7&parentIds=d1,d2&d1=a&d2=c"},
        {"no values", "customfield_1", "7", "{}", base + "customfield_1?projectId=10000&ticketTypeId=7"},
        {"no type", "customfield_1", "", "{}", base + "customfield_1?projectId=10000&ticketTypeId="},
        {"a slash in a value", "customfield_1", "7", R"({"d1":["a/b"]})",
         base + "customfield_1?projectId=10000&ticketTypeId=7&parentIds=d1&d1=a%2Fb"},
        {"a value that would add keys", "customfield_1", "7", R"({"d1":["a&b=c"]})",
         base + "customfield_1?projectId=10000&ticketTypeId=7&parentIds=d1&d1=a%26b%3Dc"},
        {"a field id that would climb out", "../x", "7", "{}", base + "..%2Fx?projectId=10000&ticketTypeId=7"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        site.clearRequests();
        const auto dependencies =
            NFeedOptionQuery::cloudDependencies(parsed(R"(["d1","d2"])"), parsed(c.values));
        const RestPromise answer =
            NFeedRestApi().nFeedOptionApiCloud(&context, QString::fromUtf8(c.field), QStringLiteral("10000"),
                                               QString::fromUtf8(c.type), dependencies, QStringLiteral("JWT t0k"));
        ASSERT_TRUE(settled(answer));
        const auto sent = site.requests();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].method, "GET");
        EXPECT_EQ(sent[0].target, c.target);
        EXPECT_EQ(sent[0].header("authorization"), "JWT t0k");
    }
    // The header value is the token as the form keeps it, and the log never holds it.
    EXPECT_FALSE(logText().contains(QStringLiteral("t0k")));

    // A header value with a line break, or no service address, sends nothing.
    site.clearRequests();
    const RestPromise broken = NFeedRestApi().nFeedOptionApiCloud(
        &context, QStringLiteral("f3"), QStringLiteral("10000"), QStringLiteral("7"), {},
        QStringLiteral("JWT t0k\r\nX-Evil: 1"));
    ASSERT_TRUE(settled(broken));
    EXPECT_TRUE(broken.error());
    services->settings().set(QStringLiteral("nFeedCloudServiceURL"), QString());
    const RestPromise nowhere = NFeedRestApi().nFeedOptionApiCloud(
        &context, QStringLiteral("f3"), QStringLiteral("10000"), QStringLiteral("7"), {}, QStringLiteral("JWT t0k"));
    ASSERT_TRUE(settled(nowhere));
    EXPECT_TRUE(nowhere.error());
    EXPECT_TRUE(site.requests().empty());
}

// The service judges only the token it was handed: its 401 or 403 is the service's failure,
// shown as its server fault is, never the site's session ended (no sign-in, no sign-out offer).
TEST_F(NFeedRestApiIntegrationTest, TheServicesRefusalOfItsTokenIsItsOwnFailure)
{
    const std::string path =
        std::string(AddonServiceRoutes::kDataFeedServicePath) + "/api/items-options/v2/portal/customfield_1";
    for (const int status : {401, 403}) {
        for (const bool withBody : {false, true}) {
            SCOPED_TRACE(std::to_string(status) + (withBody ? " with a page" : " without a body"));
            site.script("GET", path, withBody ? Reply::html("<html>expired</html>", status) : Reply::empty(status), 1);
            const RestPromise answer = NFeedRestApi().nFeedOptionApiCloud(
                &context, QStringLiteral("customfield_1"), QStringLiteral("10000"), QStringLiteral("7"), {},
                QStringLiteral("JWT lapsed"));
            ASSERT_TRUE(settled(answer));
            ASSERT_TRUE(answer.isRejected());
            EXPECT_EQ(answer.error()->sentTo, HttpErrorHandler::SentTo::Service);
            const CommonErrors::Decision decision = CommonErrors::decideError(*answer.error(), false);
            EXPECT_EQ(decision.kind, CommonErrors::Decision::Kind::Alert);
            EXPECT_EQ(decision.titleKey, QStringLiteral("internalServerError"));
        }
    }
}

TEST_F(NFeedRestApiIntegrationTest, CloudOptionsOfTheSampleServiceSkipItsPlaceholders)
{
    const RestPromise answer = NFeedRestApi().nFeedOptionApiCloud(
        &context, QStringLiteral("item-country"), QStringLiteral("10000"), QStringLiteral("5"), {},
        QStringLiteral("JWT abc"));
    ASSERT_TRUE(settled(answer));
    ASSERT_TRUE(answer.value());
    QStringList ids;
    for (const NFeedSelectDataHolder &option : NFeedOptionReply::readCloud(*answer.value()).options)
        ids.append(option.id.value_or(QString()));
    EXPECT_EQ(ids, (QStringList{QStringLiteral("FR"), QStringLiteral("DE"), QStringLiteral("NO")}));
}

TEST_F(NFeedRestApiIntegrationTest, TheTokenIsTheFirstMetaOfThePagesHead)
{
    struct Case {
        const char *what;
        Reply reply;
        QString token;
    };
    const std::vector<Case> cases{
        {"the first of two", Reply::html(R"(<html><head><meta name="jwtToken" content="JWT one">)"
                                         R"(<meta name="jwtToken" content="JWT two"></head><body></body></html>)"),
         QStringLiteral("JWT one")},
        {"a page without the tag", Reply::html("<html><head><title>x</title></head><body></body></html>"), QString()},
        {"a meta of the body is no token",
         Reply::html(R"(<html><head></head><body><meta name="jwtToken" content="b"></body></html>)"), QString()},
        {"an empty page", Reply::html(""), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        site.script("GET", "/token-page", c.reply, 1);
        const auto token = NFeedRestApi().nFeedTokenCloud(&context, serverUrl() + QStringLiteral("/token-page"));
        ASSERT_TRUE(settled(token));
        ASSERT_TRUE(token.value());
        EXPECT_EQ(*token.value(), c.token);
    }
    // The success entry says whether a token came, never the token.
    EXPECT_FALSE(logText().contains(QStringLiteral("JWT one")));
    EXPECT_TRUE(logText().contains(QStringLiteral("(a token)")));

    site.script("GET", "/token-page", Reply::empty(500), 1);
    const auto failed = NFeedRestApi().nFeedTokenCloud(&context, serverUrl() + QStringLiteral("/token-page"));
    ASSERT_TRUE(settled(failed));
    ASSERT_TRUE(failed.error());
    EXPECT_EQ(failed.error()->statusCode, std::optional<int>(500));

    site.clearRequests();
    const auto none = NFeedRestApi().nFeedTokenCloud(&context, QString());
    ASSERT_TRUE(settled(none));
    ASSERT_TRUE(none.value());
    EXPECT_EQ(*none.value(), QString());
    EXPECT_TRUE(site.requests().empty());
}

} // namespace
