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
