#include "form/fields/people/PickerSiteTest.h"

#include "form/fields/choice/LabelSuggestRestApi.h"

#include <string>
#include <vector>

namespace {

using platform::Json;
using testsite::FakeSite;
using testsite::RecordedRequest;
using testsite::Reply;

const char *kServerSuggest = "/servicedesk/customershim/rest/api/1.0/labels/suggest";

class LabelSuggestRestApiIntegrationTest : public PickerSiteTest {};

TEST_F(LabelSuggestRestApiIntegrationTest, TheSuggestionsAreAskedAtTheSitesPathWithTheTextFormEncoded)
{
    struct Case {
        const char *what;
        bool cloud;
        QString portal, type, query, field;
        std::string target;
        QStringList found;  // labels the site answered with
    };
    const QString cf = u"customfield_10100"_qs;
    const QStringList all{u"network"_qs, u"new-starter"_qs, u"printer"_qs, u"vpn"_qs, u"c++"_qs, u"R&D"_qs,
                          u"wifi"_qs, u"laptop"_qs, u"monitor"_qs, u"access"_qs, u"a b&c=d;e"_qs,
                          u"meeting-room"_qs, u"projector"_qs, u"video-call"_qs};
    const std::vector<Case> cases = {
        {"cloud: the request type's suggestions, the custom field's number", true, u"7"_qs, u"12"_qs, {}, cf,
         "/rest/servicedesk/1/customer/portal/7/requestType/12/labels/suggest?query=&customFieldId=10100", all},
        {"a space, &, = and ; cannot add keys", true, u"7"_qs, u"12"_qs, u"a b&c=d;e"_qs, cf,
         "/rest/servicedesk/1/customer/portal/7/requestType/12/labels/suggest?query=a+b%26c%3Dd%3Be&customFieldId=10100",
         {u"a b&c=d;e"_qs}},
        {"a typed + is no space", true, u"7"_qs, u"12"_qs, u"c++"_qs, cf,
         "/rest/servicedesk/1/customer/portal/7/requestType/12/labels/suggest?query=c%2B%2B&customFieldId=10100",
         {u"c++"_qs}},
        {"the system field names no custom field", true, u"7"_qs, u"12"_qs, u"ne"_qs, u"labels"_qs,
         "/rest/servicedesk/1/customer/portal/7/requestType/12/labels/suggest?query=ne", {u"network"_qs, u"new-starter"_qs}},
        {"ids are segments", true, u"7/../x"_qs, u"12?y"_qs, u"vpn"_qs, u"labels"_qs,
         "/rest/servicedesk/1/customer/portal/7%2F..%2Fx/requestType/12%3Fy/labels/suggest?query=vpn", {u"vpn"_qs}},
        {"server: one path for every request type", false, u"7"_qs, u"12"_qs, {}, u"labels"_qs,
         "/servicedesk/customershim/rest/api/1.0/labels/suggest?query=", all},
        {"server: a custom field", false, u"7"_qs, u"12"_qs, u"R&D"_qs, cf,
         "/servicedesk/customershim/rest/api/1.0/labels/suggest?query=R%26D&customFieldId=10100", {u"R&D"_qs}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FakeSite &on = c.cloud ? cloudSite() : site;
        signIn(on, c.cloud ? cloudUrl() : serverUrl());
        on.clearRequests();
        const RestPromise answer = LabelSuggestRestApi().suggest(&context, c.portal, c.type, c.query, c.field);
        ASSERT_TRUE(settled(answer));
        const RecordedRequest sent = onlyRequest(on);
        EXPECT_EQ(sent.method, "GET");
        EXPECT_EQ(sent.target, c.target);
        EXPECT_EQ(sent.header("Accept"), "application/json");
        EXPECT_NE(sent.header("Cookie").find(FakeSite::kSessionCookie), std::string::npos);
        ASSERT_TRUE(answer.isFulfilled());
        EXPECT_EQ(textsOf(*answer.value(), "label", "suggestions"), c.found);
    }
    const QString log = logText();
    EXPECT_TRUE(log.contains(u"Get LabelPicker Rest Api: "_qs)) << log.toStdString();
    EXPECT_TRUE(log.contains(u"======> Get LabelPicker Rest Api Response Success: "_qs)) << log.toStdString();
}

TEST_F(LabelSuggestRestApiIntegrationTest, OnlyA2xxJsonAnswerFulfilsAndAnEmpty204IsNone)
{
    signIn(site, serverUrl());
    struct Answer {
        const char *what;
        Reply reply;
        std::optional<Json> fulfils;  // rejects when absent
    };
    const std::vector<Answer> answers = {
        {"200 with suggestions", Reply::json(R"({"suggestions":[{"label":"a","html":"<b>a</b>"}]})"),
         json(R"({"suggestions":[{"label":"a","html":"<b>a</b>"}]})")},
        {"204 without a body", Reply::empty(204), Json()},
        {"205 without a body", Reply::empty(205), Json()},
        {"200 without a body", Reply::empty(200), std::nullopt},
        {"500 with JSON", Reply::json(R"({"errorMessage":"broken"})", 500), std::nullopt},
        {"200 with an HTML page", Reply::html("<html><body>Down</body></html>"), std::nullopt},
    };
    for (const Answer &a : answers) {
        SCOPED_TRACE(a.what);
        site.clearScripts();
        site.script("GET", kServerSuggest, a.reply);
        const RestPromise answer = LabelSuggestRestApi().suggest(&context, u"7"_qs, u"12"_qs, u"a"_qs, u"labels"_qs);
        ASSERT_TRUE(settled(answer));
        if (a.fulfils) {
            ASSERT_TRUE(answer.isFulfilled());
            EXPECT_EQ(*answer.value(), *a.fulfils);
        } else {
            ASSERT_TRUE(answer.isRejected());
            EXPECT_EQ(answer.error()->statusCode, std::optional<int>(a.reply.status));
        }
    }
}

TEST_F(LabelSuggestRestApiIntegrationTest, WithoutASessionTheSiteRefusesAndWithoutASiteNothingIsSent)
{
    storeSite(serverUrl());
    const RestPromise refused = LabelSuggestRestApi().suggest(&context, u"7"_qs, u"12"_qs, {}, u"labels"_qs);
    ASSERT_TRUE(settled(refused));
    ASSERT_TRUE(refused.isRejected());
    EXPECT_EQ(refused.error()->statusCode, std::optional<int>(401));

    storeSite(QString());
    site.clearRequests();
    const RestPromise nowhere = LabelSuggestRestApi().suggest(&context, u"7"_qs, u"12"_qs, {}, u"labels"_qs);
    ASSERT_TRUE(settled(nowhere));
    EXPECT_TRUE(nowhere.isRejected());
    EXPECT_TRUE(site.requests().empty());
}

} // namespace
