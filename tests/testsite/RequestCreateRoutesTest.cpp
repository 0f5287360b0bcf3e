#include "FakeSite.h"
#include "RequestCreateRoutes.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using Json = nlohmann::ordered_json;
using testsite::Reply;

namespace {

// Request type 5 of portal 2, whose sample form requires only the summary, on a site of
// its own for each case.
class RequestCreateRoutesTest : public ::testing::Test {
protected:
    void startSite()
    {
        site = std::make_unique<testsite::FakeSite>();
        ASSERT_GT(site->start(), 0);
        cookie = std::string(testsite::FakeSite::kSessionCookie) + "=" + site->createSession("demo");
    }

    httplib::Client client()
    {
        httplib::Client c("127.0.0.1", site->port());
        c.set_read_timeout(5);
        return c;
    }

    // The form as a customer's models call is shown it.
    void showForm()
    {
        const auto res = client().Post("/rest/servicedesk/1/customer/models",
                                       R"({"models":["reqCreate"],"options":{"reqCreate":{"id":"5"}}})",
                                       "application/json");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200);
    }

    httplib::Result create(bool rest, bool withTag)
    {
        const httplib::Headers headers{{"Cookie", cookie}};
        if (rest) {
            Json values = {{"summary", "A new badge"}};
            if (withTag)
                values["customfield_10030"] = "AT-1";
            const Json body = {{"serviceDeskId", "2"}, {"requestTypeId", "5"}, {"requestFieldValues", values}};
            return client().Post("/rest/servicedeskapi/request", headers, body.dump(), "application/json");
        }
        std::string form = std::string("atl_token=") + testsite::RequestCreateRoutes::kXsrfToken + "&summary=A+new+badge";
        if (withTag)
            form += "&customfield_10030=AT-1";
        return client().Post("/servicedesk/customer/portal/2/create/5", headers, form, "application/x-www-form-urlencoded");
    }

    std::unique_ptr<testsite::FakeSite> site;
    std::string cookie;
};

// The site judges a creation by the form it showed for the request type, whoever wrote that
// form, and by the sample form where it showed none: a value that form requires and the
// creation lacks is refused on both roads, naming the field by its label as the site does.
TEST_F(RequestCreateRoutesTest, ACreationIsJudgedByTheFormTheSiteShowedForItsRequestType)
{
    struct Case {
        const char *what;
        bool shown;    // the site showed a form requiring the asset tag
        bool rest;     // by REST, else by the portal's web form
        bool withTag;
        bool created;
    };
    const Case cases[] = {
        {"shown, REST without the tag", true, true, false, false},
        {"shown, web form without the tag", true, false, false, false},
        {"shown, REST with the tag", true, true, true, true},
        {"shown, web form with the tag", true, false, true, true},
        {"never shown, REST without the tag", false, true, false, true},
        {"never shown, web form without the tag", false, false, false, true},
    };
    const std::string requiring =
        R"({"xsrfToken":"T1","reqCreate":{"id":"5","projectId":10000,"fields":[)"
        R"({"fieldId":"summary","fieldType":"summary","label":"Summary","required":true,"displayed":true},)"
        R"({"fieldId":"customfield_10030","fieldType":"text","label":"Asset tag","required":true,"displayed":true}]}})";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(startSite());
        if (c.shown) {
            site->script("POST", "/rest/servicedesk/1/customer/models", Reply::json(requiring), 1);
            ASSERT_NO_FATAL_FAILURE(showForm());
        }
        const auto res = create(c.rest, c.withTag);
        ASSERT_TRUE(res);
        if (c.rest) {
            EXPECT_EQ(res->status, c.created ? 201 : 400) << res->body;
            const Json body = Json::parse(res->body, nullptr, false);
            if (!c.created) {
                const Json errors = body.is_object() && body.contains("errors") ? body["errors"] : Json::array();
                EXPECT_EQ(errors, Json::parse(R"([{"field":"customfield_10030","errorMessage":"Asset tag is required."}])"))
                    << res->body;
            }
        } else {
            EXPECT_EQ(res->status, 200);
            if (c.created)
                EXPECT_EQ(Json::parse(res->body, nullptr, false).value("issueKey", ""), "SD-7") << res->body;
            else
                EXPECT_NE(res->body.find("<title>Asset tag is required.</title>"), std::string::npos) << res->body;
        }
    }
}

} // namespace
