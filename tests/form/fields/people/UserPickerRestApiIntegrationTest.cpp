#include "PickerSiteTest.h"

#include "form/fields/people/UserPickerRestApi.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using platform::Json;
using testsite::FakeSite;
using testsite::RecordedRequest;
using testsite::Reply;

const char *kServerSearch = "/rest/servicedesk/1/customer/user-search";
const char *kAutocomplete = "/rest/servicedesk/cmdb/1/customer/portal/7/request/12/field/customfield_5/autocomplete";

class UserPickerRestApiIntegrationTest : public PickerSiteTest {
protected:
    // Made after the site record is stored, as a pop-up makes its own.
    static UserPickerRestApi api() { return UserPickerRestApi(); }
};

TEST_F(UserPickerRestApiIntegrationTest, TheUserSearchAsksTheSitesPathWithFourFormEncodedKeys)
{
    struct Case {
        const char *what;
        bool cloud;
        std::optional<QString> version;
        QString portal, query, field, project, config;
        std::string target;
        QStringList found;  // display names the site answered with
    };
    const QString cf1 = QStringLiteral("customfield_1");
    const std::vector<Case> cases = {
        {"server up to 3.5.3, nothing but the field", false, u"3.5.3"_qs, u"2"_qs, {}, cf1, {}, {},
         "/servicedesk/customershim/rest/servicedesk/1/user-search?query=&fieldName=customfield_1&projectId=&fieldConfigId=",
         {u"John Smith"_qs, u"Jane Smithers"_qs, u"R&D Lab = Team"_qs, u"C++ Guild"_qs}},
        {"a later server", false, u"4.0.0-x"_qs, u"2"_qs, {}, cf1, {}, {},
         "/rest/servicedesk/1/customer/user-search?query=&fieldName=customfield_1&projectId=&fieldConfigId=",
         {u"John Smith"_qs, u"Jane Smithers"_qs, u"R&D Lab = Team"_qs, u"C++ Guild"_qs}},
        {"a server that names no version", false, std::nullopt, u"2"_qs, u"smith"_qs, cf1, u"10000"_qs, u"10100"_qs,
         "/rest/servicedesk/1/customer/user-search?query=smith&fieldName=customfield_1&projectId=10000&fieldConfigId=10100",
         {u"John Smith"_qs, u"Jane Smithers"_qs}},
        {"cloud: the portal in the path", true, std::nullopt, u"7"_qs, {}, cf1, {}, {},
         "/rest/servicedesk/1/customer/portal/7/user-search?query=&fieldName=customfield_1&projectId=&fieldConfigId=",
         {u"John Smith"_qs, u"Jane Smithers"_qs, u"R&D Lab = Team"_qs, u"C++ Guild"_qs}},
        {"cloud: a portal id that would leave its segment", true, std::nullopt, u"7/../x?y#z"_qs, {}, cf1, {}, {},
         "/rest/servicedesk/1/customer/portal/7%2F..%2Fx%3Fy%23z/user-search?query=&fieldName=customfield_1&projectId=&fieldConfigId=",
         {u"John Smith"_qs, u"Jane Smithers"_qs, u"R&D Lab = Team"_qs, u"C++ Guild"_qs}},
        {"a space, & and = cannot add keys", false, std::nullopt, u"2"_qs, u"a b&c=d"_qs, cf1, {}, {},
         "/rest/servicedesk/1/customer/user-search?query=a+b%26c%3Dd&fieldName=customfield_1&projectId=&fieldConfigId=",
         {}},
        {"the site reads & and = back", false, std::nullopt, u"2"_qs, u"R&D ="_qs, cf1, {}, {},
         "/rest/servicedesk/1/customer/user-search?query=R%26D+%3D&fieldName=customfield_1&projectId=&fieldConfigId=",
         {u"R&D Lab = Team"_qs}},
        {"a typed + is no space", false, std::nullopt, u"2"_qs, u"c++"_qs, cf1, {}, {},
         "/rest/servicedesk/1/customer/user-search?query=c%2B%2B&fieldName=customfield_1&projectId=&fieldConfigId=",
         {u"C++ Guild"_qs}},
        {"%, ;, # and letters beyond ASCII", false, std::nullopt, u"2"_qs, u"100%;#ü"_qs, u"cf;x=1"_qs, {}, {},
         "/rest/servicedesk/1/customer/user-search?query=100%25%3B%23%C3%BC&fieldName=cf%3Bx%3D1&projectId=&fieldConfigId=",
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FakeSite &on = c.cloud ? cloudSite() : site;
        signIn(on, c.cloud ? cloudUrl() : serverUrl(), c.version);
        on.clearRequests();
        const RestPromise answer = api().getUserPickerValues(&context, c.portal, c.query, c.field, c.project, c.config);
        ASSERT_TRUE(settled(answer));
        ASSERT_TRUE(answer.isFulfilled());
        EXPECT_EQ(textsOf(*answer.value(), "displayName"), c.found);
        const RecordedRequest sent = onlyRequest(on);
        EXPECT_EQ(sent.method, "GET");
        EXPECT_EQ(sent.target, c.target);
        EXPECT_EQ(sent.body, "");
    }
}

TEST_F(UserPickerRestApiIntegrationTest, TheAutocompletePostsExactlyTheMapAndTheText)
{
    signIn(site, serverUrl());
    struct Case {
        const char *what;
        QString portal, type, field;
        std::optional<Json> map;
        QString query;
        std::string target;
        std::string body;
        QStringList found;  // ids of the results
    };
    const std::string target = kAutocomplete;
    const std::vector<Case> cases = {
        {"no map, no text", u"7"_qs, u"12"_qs, u"customfield_5"_qs, std::nullopt, {}, target,
         R"({"fieldValueMap":null,"query":""})", {u"301"_qs, u"302"_qs, u"303"_qs, u"304"_qs}},
        {"the text as typed, with the form's values", u"7"_qs, u"12"_qs, u"customfield_5"_qs,
         json(R"({"customfield_1":"x","customfield_2":["a",2]})"), u"john smith"_qs, target,
         R"({"fieldValueMap":{"customfield_1":"x","customfield_2":["a",2]},"query":"john smith"})", {u"302"_qs}},
        {"a map that is no object", u"7"_qs, u"12"_qs, u"customfield_5"_qs, json(R"(["x"])"), u"c++ & b"_qs, target,
         R"({"fieldValueMap":null,"query":"c++ & b"})", {}},
        {"ids are segments", u"7/x"_qs, u"12?y"_qs, u"f#z"_qs, std::nullopt, u"printer"_qs,
         "/rest/servicedesk/cmdb/1/customer/portal/7%2Fx/request/12%3Fy/field/f%23z/autocomplete",
         R"({"fieldValueMap":null,"query":"printer"})", {u"303"_qs}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        site.clearRequests();
        const RestPromise answer = api().getCmdbObjectPickerValues(&context, c.portal, c.type, c.field, c.map, c.query);
        ASSERT_TRUE(settled(answer));
        ASSERT_TRUE(answer.isFulfilled());
        EXPECT_EQ(textsOf(*answer.value(), "id", "results"), c.found);
        const RecordedRequest sent = onlyRequest(site);
        EXPECT_EQ(sent.method, "POST");
        EXPECT_EQ(sent.target, c.target);
        EXPECT_EQ(sent.header("Content-Type"), "application/json");
        EXPECT_EQ(sent.body, c.body);
    }
    // The form's values stay out of the log; the address is written as it was built.
    const QString log = logText();
    EXPECT_FALSE(log.contains(u"fieldValueMap"_qs)) << log.toStdString();
    EXPECT_FALSE(log.contains(u"customfield_1"_qs)) << log.toStdString();
    EXPECT_TRUE(log.contains(u"Get getCmdbObjectPickerValues Rest Api:  "_qs + serverUrl()
                             + u"/rest/servicedesk/cmdb/1/customer/portal/7/x/request/12?y/field/f#z/autocomplete"_qs))
        << log.toStdString();
    EXPECT_TRUE(log.contains(u"======> Model Rest API Response Success:  POST "_qs)) << log.toStdString();
}

TEST_F(UserPickerRestApiIntegrationTest, OnlyA2xxJsonAnswerFulfils)
{
    signIn(site, serverUrl());
    struct Call {
        const char *what;
        std::string method, path;
        std::function<RestPromise()> send;
    };
    const std::vector<Call> calls = {
        {"user search", "GET", kServerSearch,
         [&] { return api().getUserPickerValues(&context, u"2"_qs, u"x"_qs, u"customfield_1"_qs, {}, {}); }},
        {"autocomplete", "POST", kAutocomplete,
         [&] {
             return api().getCmdbObjectPickerValues(&context, u"7"_qs, u"12"_qs, u"customfield_5"_qs, std::nullopt, {});
         }},
    };
    struct Answer {
        const char *what;
        Reply reply;
        std::optional<Json> fulfils;  // rejects when absent
    };
    const std::vector<Answer> answers = {
        {"200 with an array", Reply::json(R"([{"id":"u1"}])"), json(R"([{"id":"u1"}])")},
        {"204 without a body", Reply::empty(204), Json()},
        {"404 with JSON", Reply::json(R"({"errorMessage":"gone"})", 404), std::nullopt},
        {"a lapsed session's 401 with JSON", Reply::json(R"({"errorMessage":"log in"})", 401), std::nullopt},
        {"403 with JSON", Reply::json(R"({"errorMessage":"no"})", 403), std::nullopt},
        {"500 with JSON", Reply::json(R"({"errorMessage":"broken"})", 500), std::nullopt},
        {"200 with an HTML page", Reply::html("<html><body>Down for maintenance</body></html>"), std::nullopt},
    };
    for (const Call &call : calls) {
        for (const Answer &a : answers) {
            SCOPED_TRACE(std::string(call.what) + ": " + a.what);
            site.clearScripts();
            site.script(call.method, call.path, a.reply);
            const RestPromise answer = call.send();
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
    // A page where JSON was due is written to the log with its status.
    EXPECT_TRUE(logText().contains(u"Down for maintenance"_qs));
}

} // namespace
