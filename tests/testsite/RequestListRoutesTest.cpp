#include "FakeSite.h"
#include "RequestListRoutes.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

namespace {

// The list model a models call answers for the given list options.
Json listOf(testsite::FakeSite &site, const char *model, const Json &options)
{
    httplib::Client client("127.0.0.1", site.port());
    client.set_read_timeout(5);
    Json body = {{"models", {"user", "organisations", model}}, {"options", {{model, options}}}};
    const auto res = client.Post("/rest/servicedesk/1/customer/models", body.dump(), "application/json");
    EXPECT_TRUE(res);
    if (!res)
        return Json();
    EXPECT_EQ(res->status, 200);
    const Json answer = Json::parse(res->body, nullptr, false);
    return answer.contains(model) ? answer[model] : Json();
}

} // namespace

TEST(RequestListRoutesTest, RequestsComePageByPageByStatusAndSearch)
{
    testsite::FakeSite site;
    ASSERT_GT(site.start(), 0);
    const Json first = listOf(site, "allReqFilter", {{"status", "open"}, {"filter", nullptr}, {"selectedPage", 1}});
    ASSERT_TRUE(first["requests"].is_array());
    EXPECT_EQ(first["requests"].size(), size_t(testsite::RequestListRoutes::kPageSize));
    EXPECT_EQ(first["selectedPage"], 1);
    const int total = first["totalPages"].get<int>();
    ASSERT_GE(total, 2);
    for (const Json &e : first["requests"])
        EXPECT_FALSE(e.contains("resolution")) << e.dump();
    EXPECT_TRUE(first["portalRequestTypes"].is_array()) << "a server site carries its catalogue in the filter";

    const Json last = listOf(site, "allReqFilter", {{"status", "open"}, {"selectedPage", total + 4}});
    EXPECT_EQ(last["selectedPage"], total) << "a page past the last answers the last";

    const Json found = listOf(site, "allReqFilter", {{"status", "all"}, {"filter", "printer+floor"}, {"selectedPage", 1}});
    ASSERT_EQ(found["requests"].size(), 1u);
    EXPECT_EQ(found["requests"][0]["key"], "DESK-2");

    const Json none = listOf(site, "allReqFilter", {{"status", "open"}, {"filter", "no+such+thing"}, {"selectedPage", 1}});
    EXPECT_TRUE(none["requests"].empty());
    EXPECT_EQ(none["totalPages"], 0);

    const Json approvals = listOf(site, "approvalListFilter", {{"approvalQueryType", nullptr}, {"selectedPage", 1}});
    EXPECT_FALSE(approvals["requests"].empty());
}

TEST(RequestListRoutesTest, ACloudSiteFiltersByItsStatusList)
{
    testsite::FakeSite::Options options;
    options.cloud = true;
    testsite::FakeSite site(options);
    ASSERT_GT(site.start(), 0);
    const Json closed = listOf(site, "allReqFilter", {{"statuses", {"closed"}}, {"selectedPage", 1}});
    ASSERT_FALSE(closed["requests"].empty());
    for (const Json &e : closed["requests"])
        EXPECT_TRUE(e.contains("resolution")) << e.dump();
    EXPECT_FALSE(closed.contains("portalRequestTypes"));
}

// A request raised through either form road joins the list, newest first, and its details
// open with the summary it was raised with; raising the same key again lists it once.
TEST(RequestListRoutesTest, ARaisedRequestIsListedFirstAndOpens)
{
    testsite::FakeSite site;
    ASSERT_GT(site.start(), 0);
    site.addUser("demo", "demo");
    httplib::Client client("127.0.0.1", site.port());
    client.set_read_timeout(5);
    const httplib::Headers session = {
        {"Cookie", std::string(testsite::FakeSite::kSessionCookie) + "=" + site.createSession("demo")}};
    const auto web = client.Post("/servicedesk/customer/portal/2/create/5", session,
                                 "atl_token=T1&summary=Badge+does+not+open+the+door", "application/x-www-form-urlencoded");
    ASSERT_TRUE(web);
    ASSERT_EQ(web->status, 200);
    const Json rest = {{"serviceDeskId", "1"}, {"requestTypeId", "12"}, {"requestFieldValues", {{"summary", "VPN drops"}}}};
    const auto made = client.Post("/rest/servicedeskapi/request", session, rest.dump(), "application/json");
    ASSERT_TRUE(made);
    ASSERT_EQ(made->status, 201);
    const auto again = client.Post("/rest/servicedeskapi/request", session, rest.dump(), "application/json");
    ASSERT_TRUE(again);

    const Json list = listOf(site, "allReqFilter", {{"status", "open"}, {"selectedPage", 1}});
    ASSERT_GE(list["requests"].size(), 3u);
    EXPECT_EQ(list["requests"][0]["key"], "SD-8");
    EXPECT_EQ(list["requests"][0]["summary"], "VPN drops");
    EXPECT_EQ(list["requests"][0]["portalName"], "IT Support");
    EXPECT_EQ(list["requests"][0]["portalBaseUrl"], "/servicedesk/customer/portal/1");
    EXPECT_EQ(list["requests"][1]["key"], "SD-7");
    EXPECT_EQ(list["requests"][1]["summary"], "Badge does not open the door");
    EXPECT_EQ(list["requests"][1]["portalName"], "Human Resources");
    EXPECT_NE(list["requests"][2]["key"], "SD-8") << "raised again, the request is listed once";
    const Json found = listOf(site, "allReqFilter", {{"status", "all"}, {"filter", "badge+door"}, {"selectedPage", 1}});
    ASSERT_EQ(found["requests"].size(), 1u);
    EXPECT_EQ(found["requests"][0]["key"], "SD-7");
    EXPECT_TRUE(listOf(site, "approvalListFilter", {{"selectedPage", 1}})["requests"].size() > 0)
        << "approvals keep their own list";

    Json body = {{"models", {"reqDetails"}}, {"options", {{"reqDetails", {{"key", "SD-7"}}}, {"portalId", "2"}}}};
    const auto details = client.Post("/rest/servicedesk/1/customer/models", session, body.dump(), "application/json");
    ASSERT_TRUE(details);
    ASSERT_EQ(details->status, 200);
    const Json opened = Json::parse(details->body, nullptr, false);
    EXPECT_EQ(opened["reqDetails"]["issue"]["key"], "SD-7");
    EXPECT_EQ(opened["reqDetails"]["issue"]["summary"], "Badge does not open the door");

    testsite::FakeSite fresh;
    ASSERT_GT(fresh.start(), 0);
    EXPECT_EQ(listOf(fresh, "allReqFilter", {{"status", "open"}, {"selectedPage", 1}})["requests"][0]["key"], "DESK-1")
        << "another site knows nothing of them";
}
