#include "PickerSiteTest.h"

#include "form/fields/people/InsightRestApi.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using platform::Json;
using testsite::RecordedRequest;
using testsite::Reply;

const char *kServiceDeskSearch = "/rest/insight_servicedesk/1.0/sd/12/objects";

class InsightRestApiIntegrationTest : public PickerSiteTest {
protected:
    void SetUp() override
    {
        PickerSiteTest::SetUp();
        signIn(site, serverUrl());
    }

    // The object keys of an answer: the service-desk search lists them under "objects".
    static QStringList keysOf(const Json &answer)
    {
        return textsOf(answer, "objectKey", answer.isObject() ? "objects" : nullptr);
    }

    // Made after the site record is stored, as a field makes its own.
    static InsightRestApi api() { return InsightRestApi(); }
};

TEST_F(InsightRestApiIntegrationTest, EachCallAsksItsAddressWithEncodedIdsAndValues)
{
    struct Case {
        const char *what;
        std::function<RestPromise()> call;
        std::string method, target, body;
        QStringList found;
    };
    const QString t12 = u"12"_qs, p = u"10000"_qs, f = u"10010"_qs;
    const QStringList all{u"A-1"_qs, u"A-17"_qs, u"A-18"_qs, u"B-2"_qs};
    const std::vector<Case> cases = {
        {"service desk: no query, no parents, an empty list of form values",
         [&] {
             return api().getInsightObjectsServiceDesk(&context, json(R"({"resourcePathServiceDesk":"sd","customFieldRequestFields":[]})"),
                                                     t12, p, f, std::nullopt, std::nullopt);
         },
         "POST", kServiceDeskSearch, R"({"currentProject":"10000","customFieldId":"10010","customFieldRequestFields":[]})", all},
        {"service desk: query and parents; form values that are no list stay home",
         [&] {
             return api().getInsightObjectsServiceDesk(&context, json(R"({"resourcePathServiceDesk":"sd","customFieldRequestFields":"x"})"),
                                                     t12, p, f, u"john smith"_qs, u"A-1"_qs);
         },
         "POST", kServiceDeskSearch,
         R"({"currentProject":"10000","customFieldId":"10010","query":"john smith","parentKeys":"A-1"})", {u"A-17"_qs}},
        {"service desk: the path's pieces are segments, a ? and # in them data",
         [&] {
             return api().getInsightObjectsServiceDesk(&context, json(R"({"resourcePathServiceDesk":"/insight/sd?x=1#y/"})"),
                                                     u"R&D"_qs, p, f, u"printer"_qs, std::nullopt);
         },
         "POST", "/rest/insight_servicedesk/1.0/insight/sd%3Fx%3D1%23y/R%26D/objects",
         R"({"currentProject":"10000","customFieldId":"10010","query":"printer"})", {u"A-18"_qs}},
        {"objects without a query",
         [&] { return api().getInsightObjects(&context, std::nullopt, t12, std::nullopt, f); },
         "GET", "/rest/insight/1.0/servicedesk/12/objects?query=&customFieldId=10010", "", all},
        {"referenced objects of a parent",
         [&] { return api().getInsightObjects(&context, u"A-1"_qs, t12, std::nullopt, f); },
         "GET", "/rest/insight/1.0/servicedesk/12/referencedobjects?query=&parentKeys=A-1&customFieldId=10010", "",
         {u"A-17"_qs, u"A-18"_qs}},
        {"empty parent keys still ask for referenced objects",
         [&] { return api().getInsightObjects(&context, QString(), t12, QString(), f); },
         "GET", "/rest/insight/1.0/servicedesk/12/referencedobjects?query=&parentKeys=&customFieldId=10010", "", {}},
        {"a typed + and |, %, & and = travel as data",
         [&] { return api().getInsightObjects(&context, u"A-1,B-2"_qs, t12, u"a b+|%&x=y"_qs, u"10010&customFieldId=1"_qs); },
         "GET",
         "/rest/insight/1.0/servicedesk/12/referencedobjects?query=a+b%2B%7C%25%26x%3Dy&parentKeys=A-1%2CB-2"
         "&customFieldId=10010%26customFieldId%3D1",
         "", {}},
        {"a request type that is no plain word",
         [&] { return api().getInsightObjects(&context, std::nullopt, u"R&D"_qs, u"office"_qs, f); },
         "GET", "/rest/insight/1.0/servicedesk/R%26D/objects?query=office&customFieldId=10010", "",
         {u"A-1"_qs, u"B-2"_qs}},
        {"the field's default objects",
         [&] { return api().getInsightDefaultValue(&context, f, t12); },
         "GET", "/rest/insight_servicedesk/1.0/servicedesk/10010/12/defaultValue", "", {u"A-17"_qs}},
        {"a field without a default, ids as segments",
         [&] { return api().getInsightDefaultValue(&context, u"a/b"_qs, u"1 2"_qs); },
         "GET", "/rest/insight_servicedesk/1.0/servicedesk/a%2Fb/1%202/defaultValue", "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        site.clearRequests();
        const RestPromise answer = c.call();
        ASSERT_TRUE(settled(answer));
        ASSERT_TRUE(answer.isFulfilled());
        EXPECT_EQ(keysOf(*answer.value()), c.found);
        const RecordedRequest sent = onlyRequest(site);
        EXPECT_EQ(sent.method, c.method);
        EXPECT_EQ(sent.target, c.target);
        EXPECT_EQ(sent.body, c.body);
    }
}

TEST_F(InsightRestApiIntegrationTest, TheSearchesLogTheAddressAsBuiltAndTheDefaultNothing)
{
    ASSERT_TRUE(settled(api().getInsightObjects(&context, u"A-1"_qs, u"R&D"_qs, u"a b"_qs, u"10010"_qs)));
    ASSERT_TRUE(settled(api().getInsightDefaultValue(&context, u"10010"_qs, u"12"_qs)));
    const QString log = logText();
    EXPECT_TRUE(log.contains(u"Get Insight Rest Api:  "_qs + serverUrl()
                             + u"/rest/insight/1.0/servicedesk/R&D/referencedobjects?query=a b&parentKeys=A-1&customFieldId=10010"_qs))
        << log.toStdString();
    EXPECT_TRUE(log.contains(u"======> Get Insight Rest Api Response Success:  GET "_qs)) << log.toStdString();
    EXPECT_FALSE(log.contains(u"defaultValue"_qs)) << log.toStdString();
}

TEST_F(InsightRestApiIntegrationTest, TheSitesTokenAmongTheFormValuesTravelsButStaysOutOfTheLog)
{
    const Json resourcePath = json(R"({"resourcePathServiceDesk":"sd","customFieldRequestFields":[)"
                                   R"({"fieldId":"atl_token","value":"T1"},{"fieldId":"summary","value":"Printer"}]})");
    struct Case {
        const char *what;
        Reply reply;
        bool fulfils;
    };
    const std::vector<Case> cases = {
        {"the site fails", Reply::json(R"({"errorMessage":"broken"})", 500), false},
        {"the site answers", Reply::json(R"({"objects":[]})"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        site.clearRequests();
        site.script("POST", kServiceDeskSearch, c.reply, 1);
        const RestPromise answer = api().getInsightObjectsServiceDesk(&context, resourcePath, u"12"_qs, u"10000"_qs,
                                                                    u"10010"_qs, std::nullopt, std::nullopt);
        ASSERT_TRUE(settled(answer));
        EXPECT_EQ(answer.isFulfilled(), c.fulfils);
        const RecordedRequest sent = onlyRequest(site);
        EXPECT_NE(sent.body.find(R"({"fieldId":"atl_token","value":"T1"})"), std::string::npos) << sent.body;
    }
    const QString log = logText();
    EXPECT_FALSE(log.contains(u"T1"_qs)) << log.toStdString();
    // The failure names the body it sent, the rest of the form's values as they were.
    EXPECT_TRUE(log.contains(u"Printer"_qs)) << log.toStdString();
}

TEST_F(InsightRestApiIntegrationTest, FailuresAndMissingPathsReject)
{
    struct Case {
        const char *what;
        std::function<RestPromise()> call;
        std::optional<int> status;  // absent: refused before sending
    };
    const QString t12 = u"12"_qs, p = u"10000"_qs, f = u"10010"_qs;
    const auto serviceDesk = [&](const char *resourcePath) {
        return api().getInsightObjectsServiceDesk(&context, json(resourcePath), t12, p, f, std::nullopt, std::nullopt);
    };
    site.script("POST", kServiceDeskSearch, Reply::json(R"({"errorMessage":"no"})", 403));
    site.script("GET", "/rest/insight/1.0/servicedesk/12/objects", Reply::json(R"({"errorMessage":"broken"})", 500));
    site.script("GET", "/rest/insight_servicedesk/1.0/servicedesk/10010/12/defaultValue", Reply::html("<p>Log in</p>"));
    const std::vector<Case> cases = {
        {"service desk, 403", [&] { return serviceDesk(R"({"resourcePathServiceDesk":"sd"})"); }, 403},
        {"objects, 500", [&] { return api().getInsightObjects(&context, std::nullopt, t12, std::nullopt, f); }, 500},
        {"default value, a page", [&] { return api().getInsightDefaultValue(&context, f, t12); }, 200},
        {"no service-desk path", [&] { return serviceDesk(R"({"customFieldRequestFields":[]})"); }, std::nullopt},
        {"a path that is no text", [&] { return serviceDesk(R"({"resourcePathServiceDesk":5})"); }, std::nullopt},
        {"a path of slashes alone", [&] { return serviceDesk(R"({"resourcePathServiceDesk":"//"})"); }, std::nullopt},
        {"a path that climbs", [&] { return serviceDesk(R"({"resourcePathServiceDesk":"sd/.."})"); }, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        site.clearRequests();
        const RestPromise answer = c.call();
        if (!c.status) {
            EXPECT_TRUE(answer.isRejected()) << "refused at once";
        }
        ASSERT_TRUE(settled(answer));
        ASSERT_TRUE(answer.isRejected());
        EXPECT_EQ(answer.error()->statusCode, c.status);
        EXPECT_EQ(site.requests().size(), c.status ? 1u : 0u);
    }
}

} // namespace
