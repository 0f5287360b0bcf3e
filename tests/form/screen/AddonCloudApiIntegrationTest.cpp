#include "session/RestSiteTest.h"

#include "AddonServiceRoutes.h"
#include "details/DetailApi.h"
#include "form/fields/datafeed/NFeedRestApi.h"
#include "form/screen/AddonCloudApi.h"
#include "site/Bundle.h"
#include "site/CookieStore.h"

#include <QNetworkCookie>

#include <functional>
#include <string>
#include <vector>

namespace {

using platform::Json;
using testsite::AddonServiceRoutes;
using testsite::RecordedRequest;
using testsite::Reply;

// The add-ons' services as the fake site serves them under its own address.
class AddonCloudApiIntegrationTest : public RestSiteTest {
protected:
    void SetUp() override
    {
        RestSiteTest::SetUp();
        storeSite(serverUrl());
        services->settings().set(QStringLiteral("nFeedCloudServiceURL"),
                                 toQString(site.url() + AddonServiceRoutes::kDataFeedServicePath));
        services->settings().set(QStringLiteral("formsCloudServiceURL"),
                                 toQString(site.url() + AddonServiceRoutes::kFormsServicePath));
    }

    RecordedRequest last() const
    {
        const auto all = site.requests();
        return all.empty() ? RecordedRequest() : all.back();
    }

    const AddonCloudApi api;
};

TEST_F(AddonCloudApiIntegrationTest, EachCallAsksItsServiceWithTheTokenAndEncodedIds)
{
    struct Case {
        const char *what;
        std::function<RestPromise()> call;
        std::string target;
        std::string authorization;
    };
    const std::vector<Case> cases = {
        {"items configuration",
         [&] { return api.getItemsConfiguration(&context, QStringLiteral("10000"), QStringLiteral("5"), QStringLiteral("abc")); },
         "/datafeed-service/api/items-configurations/portal/project/10000/ticket-type/5", "JWT abc"},
        {"dynamic forms",
         [&] { return api.getDynamicForms(&context, QStringLiteral("10000"), QStringLiteral("5"), QStringLiteral("xyz")); },
         "/forms-service/dynamic-forms/project/10000/requestType/5", "JWT xyz"},
        {"a project id that is no plain word stays one segment",
         [&] { return api.getDynamicForms(&context, QStringLiteral("R&D"), QStringLiteral("5"), QStringLiteral("xyz")); },
         "/forms-service/dynamic-forms/project/R%26D/requestType/5", "JWT xyz"},
        {"request createmeta",
         [&] {
             return api.getRequestCreatemeta(&context, QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("10000"),
                                             QStringLiteral("xyz"));
         },
         "/forms-service/request-createmeta?serviceDeskId=2&requestTypeId=5&projectId=10000", "JWT xyz"},
        {"ids in the createmeta query cannot add keys",
         [&] {
             return api.getRequestCreatemeta(&context, QStringLiteral("2&projectId=1"), QStringLiteral("5"),
                                             QStringLiteral("R&D"), QStringLiteral("xyz"));
         },
         "/forms-service/request-createmeta?serviceDeskId=2%26projectId%3D1&requestTypeId=5&projectId=R%26D", "JWT xyz"},
        {"translations: the bare project id as the query",
         [&] {
             return api.getTranslations(&context, QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("en"),
                                        QStringLiteral("10000"), QStringLiteral("xyz"));
         },
         "/forms-service/translations/servicedesk/3/requesttype/5/locale/en?10000", "JWT xyz"},
        {"translations without a locale",
         [&] {
             return api.getTranslations(&context, QStringLiteral("3"), QStringLiteral("5"), QString(),
                                        QStringLiteral("10000"), QStringLiteral("xyz"));
         },
         "/forms-service/translations/servicedesk/3/requesttype/5/locale/?10000", "JWT xyz"},
        {"a locale and project that would start a path or a query",
         [&] {
             return api.getTranslations(&context, QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("pt/BR?x"),
                                        QStringLiteral("R&D"), QStringLiteral("xyz"));
         },
         "/forms-service/translations/servicedesk/3/requesttype/5/locale/pt%2FBR%3Fx?R%26D", "JWT xyz"},
        {"bundled fields",
         [&] { return api.getBundledFields(&context, QStringLiteral("12"), QStringLiteral("10000"), QStringLiteral("xyz")); },
         "/forms-service/bundled-fields/12?projectId=10000", "JWT xyz"},
        {"a request's panel data",
         [&] {
             return api.getRequestDetailsPanelData(&context, QStringLiteral("10010"), QStringLiteral("25"),
                                                   QStringLiteral("10000"), QStringLiteral("abc"));
         },
         "/forms-service/customer-portal/request-details-right-panel-data?requestId=10010&requestTypeId=25&projectId=10000",
         "JWT abc"},
        {"ids in the panel-data query cannot add keys",
         [&] {
             return api.getRequestDetailsPanelData(&context, QStringLiteral("1&projectId=2"), QStringLiteral("25"),
                                                   QStringLiteral("R&D"), QStringLiteral("abc"));
         },
         "/forms-service/customer-portal/request-details-right-panel-data?requestId=1%26projectId%3D2&requestTypeId=25"
         "&projectId=R%26D",
         "JWT abc"},
        {"a request type's forms configuration on the request screen",
         [&] {
             return api.getRequestDetailsFormsConfig(&context, QStringLiteral("10000"), QStringLiteral("25"),
                                                     QStringLiteral("abc"));
         },
         "/forms-service/request-details/project/10000/requestType/25/dynamic-forms-config", "JWT abc"},
        {"a type id that would climb out of its segment",
         [&] {
             return api.getRequestDetailsFormsConfig(&context, QStringLiteral("10000"), QStringLiteral("../x"),
                                                     QStringLiteral("abc"));
         },
         "/forms-service/request-details/project/10000/requestType/..%2Fx/dynamic-forms-config", "JWT abc"},
        {"a request's saved values of the fields and properties asked for",
         [&] {
             return api.getRequestDetailsIssue(&context, QStringLiteral("10010"), QStringLiteral("customfield_10600,"),
                                               QStringLiteral("p.one,p.two"), QStringLiteral("abc"));
         },
         "/forms-service/request-details/issue/10010?expand=renderedFields&fields=customfield_10600%2C"
         "&properties=p.one%2Cp.two",
         "JWT abc"},
        {"an issue id and lists that would change the address stay in their places",
         [&] {
             return api.getRequestDetailsIssue(&context, QStringLiteral("1/../2?x"), QStringLiteral("a&expand=x"),
                                               QStringLiteral("b#c"), QStringLiteral("abc"));
         },
         "/forms-service/request-details/issue/1%2F..%2F2%3Fx?expand=renderedFields&fields=a%26expand%3Dx"
         "&properties=b%23c",
         "JWT abc"},
        {"no fields asked still sends the empty list",
         [&] {
             return api.getRequestDetailsIssue(&context, QStringLiteral("10010"), QString(), QStringLiteral("p"),
                                               QStringLiteral("abc"));
         },
         "/forms-service/request-details/issue/10010?expand=renderedFields&fields=&properties=p", "JWT abc"},
        {"an issue type's bundle definitions",
         [&] {
             return api.getRequestDetailsBundledFields(&context, QStringLiteral("10000"), QStringLiteral("10002"),
                                                       QStringLiteral("abc"));
         },
         "/forms-service/request-details/project/10000/issueType/10002/bundled-fields", "JWT abc"},
        {"ids of the bundle definitions stay segments",
         [&] {
             return api.getRequestDetailsBundledFields(&context, QStringLiteral("R&D"), QStringLiteral("../10002"),
                                                       QStringLiteral("abc"));
         },
         "/forms-service/request-details/project/R%26D/issueType/..%2F10002/bundled-fields", "JWT abc"},
        // "JWT " goes out; the site reads the value without its trailing blank, as HTTP has it.
        {"an empty token is still sent",
         [&] { return api.getDynamicForms(&context, QStringLiteral("10000"), QStringLiteral("5"), QString()); },
         "/forms-service/dynamic-forms/project/10000/requestType/5", "JWT"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        site.clearRequests();
        const RestPromise answer = c.call();
        ASSERT_TRUE(settled(answer));
        ASSERT_EQ(site.requests().size(), 1u);
        const RecordedRequest sent = last();
        EXPECT_EQ(sent.method, "GET");
        EXPECT_EQ(sent.target, c.target);
        EXPECT_EQ(sent.header("authorization"), c.authorization);
        EXPECT_EQ(sent.body, "");
    }
}

TEST_F(AddonCloudApiIntegrationTest, AnswersAndRefusals)
{
    // The sample answers of the services.
    const RestPromise bundle =
        api.getBundledFields(&context, QStringLiteral("12"), QStringLiteral("10000"), QStringLiteral("xyz"));
    ASSERT_TRUE(settled(bundle));
    ASSERT_TRUE(bundle.value());
    EXPECT_EQ((*bundle.value())["name"], Json("Devices"));

    // A request's saved values: only the fields and properties asked for come back.
    const RestPromise saved = api.getRequestDetailsIssue(
        &context, QStringLiteral("10010"), QStringLiteral("customfield_10601,customfield_10698,"),
        QStringLiteral("com.deviniti.extension.bundledfield_12"), QStringLiteral("abc"));
    ASSERT_TRUE(settled(saved));
    ASSERT_TRUE(saved.value());
    EXPECT_EQ((*saved.value())["fields"], Json::parse(QByteArray(R"({"customfield_10601":4})")));
    EXPECT_EQ((*saved.value())["properties"].keys(), QStringList{QStringLiteral("com.deviniti.extension.bundledfield_12")});
    const RestPromise definitions = api.getRequestDetailsBundledFields(&context, QStringLiteral("10000"),
                                                                       QStringLiteral("10002"), QStringLiteral("abc"));
    ASSERT_TRUE(settled(definitions));
    ASSERT_TRUE(definitions.value());
    EXPECT_EQ((*definitions.value())[1]["name"], Json("Devices"));
    for (const RestPromise &withoutToken :
         {api.getRequestDetailsIssue(&context, QStringLiteral("10010"), QString(), QString(), QString()),
          api.getRequestDetailsBundledFields(&context, QStringLiteral("10000"), QStringLiteral("10002"), QString())}) {
        ASSERT_TRUE(settled(withoutToken));
        ASSERT_TRUE(withoutToken.error());
        EXPECT_EQ(withoutToken.error()->statusCode, std::optional<int>(401));
    }

    // The service's refusal of an empty token is a failure with its status.
    const RestPromise refused = api.getDynamicForms(&context, QStringLiteral("10000"), QStringLiteral("5"), QString());
    ASSERT_TRUE(settled(refused));
    ASSERT_TRUE(refused.error());
    EXPECT_EQ(refused.error()->statusCode, std::optional<int>(401));

    // A token that would end the header line, or no service address, sends nothing.
    site.clearRequests();
    const RestPromise broken = api.getDynamicForms(&context, QStringLiteral("10000"), QStringLiteral("5"),
                                                   QStringLiteral("xyz\r\nX-Evil: 1"));
    ASSERT_TRUE(settled(broken));
    EXPECT_TRUE(broken.error());
    services->settings().set(QStringLiteral("formsCloudServiceURL"), QString());
    const RestPromise nowhere =
        api.getBundledFields(&context, QStringLiteral("12"), QStringLiteral("10000"), QStringLiteral("xyz"));
    ASSERT_TRUE(settled(nowhere));
    EXPECT_TRUE(nowhere.error());
    EXPECT_TRUE(site.requests().empty());
}

// The add-on services get the token they need and nothing of the site's session, though here
// they live on the site's own host; and a redirect of theirs does not carry the token on.
TEST_F(AddonCloudApiIntegrationTest, ServiceCallsCarryTheirTokenButNoSiteCookieAndNoRedirectTakesIt)
{
    QNetworkCookie session(testsite::FakeSite::kSessionCookie, QByteArray::fromStdString(site.createSession("jdoe")));
    session.setDomain(QStringLiteral("127.0.0.1"));
    session.setPath(QStringLiteral("/"));
    CookieStore().saveCookies({session});
    CookieStore().restoreCookies();
    testsite::FakeSite other;
    ASSERT_GT(other.start(0), 0);
    other.routePrefix("GET", "/", [](const RecordedRequest &) { return Reply::json("{}"); });

    const NFeedRestApi dataFeed;
    const DetailApi details;
    struct Case {
        const char *what;
        std::function<RestPromise()> call;
        std::string path;
    };
    const std::vector<Case> cases = {
        {"forms service",
         [&] { return api.getDynamicForms(&context, QStringLiteral("10000"), QStringLiteral("5"), QStringLiteral("xyz")); },
         "/forms-service/dynamic-forms/project/10000/requestType/5"},
        {"data-feed options",
         [&] {
             return dataFeed.nFeedOptionApiCloud(&context, QStringLiteral("customfield_1"), QStringLiteral("10000"),
                                                 QStringLiteral("5"), {}, QStringLiteral("JWT xyz"));
         }},
        {"data-feed values of a request",
         [&] { return details.getDataFeedCloudValues(&context, QStringLiteral("10010"), QStringLiteral("xyz")); },
         "/datafeed-service/api/items-values/v2/portal/issue/10010"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        site.clearRequests();
        const RestPromise answered = c.call();
        ASSERT_TRUE(settled(answered));
        ASSERT_FALSE(site.requests().empty());
        const RecordedRequest sent = last();
        EXPECT_EQ(sent.header("Authorization"), "JWT xyz");
        EXPECT_EQ(sent.header("Cookie"), "") << "the site's session went to an add-on service";

        const std::string path = c.path.empty() ? sent.decodedPath() : c.path;
        site.script("GET", path, Reply::empty(302).withHeader("Location", other.url() + "/taken"), 1);
        const RestPromise moved = c.call();
        ASSERT_TRUE(settled(moved));
        ASSERT_TRUE(moved.isRejected());
        EXPECT_EQ(moved.error()->httpErrorMassage, Bundle::localized(QStringLiteral("httpErrorRedirectRefused")));
        EXPECT_TRUE(other.requests().empty()) << "the token went to another site";
    }
}

} // namespace
