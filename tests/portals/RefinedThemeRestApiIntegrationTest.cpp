#include "../session/RestSiteTest.h"

#include "portals/AddonInfoApiRequest.h"
#include "portals/RefinedThemeRestApi.h"
#include "site/CookieStore.h"

#include <QNetworkCookie>

namespace {

using testsite::Reply;

class RefinedThemeRestApiIntegrationTest : public RestSiteTest {};

TEST_F(RefinedThemeRestApiIntegrationTest, KeysAndItemTypesTravelEncodedAsOneSegmentOrValue)
{
    storeSite(serverUrl());
    RefinedThemeRestApi api;
    struct Case {
        RestPromise call;
        std::string target;
    };
    const std::vector<Case> cases = {
        {api.getSite(&context, QStringLiteral("global")),
         "/rest/refinedtheme-jsd/latest/client/site/global?loadStructures=true"},
        {api.getSite(&context, QStringLiteral("h r/../x?y")),
         "/rest/refinedtheme-jsd/latest/client/site/h%20r%2F..%2Fx%3Fy?loadStructures=true"},
        {api.getCategoryOrItem(&context, QStringLiteral("faq")),
         "/rest/refinedtheme-jsd/latest/client/category/faq?loadStructures=true"},
        {api.getCategoryOrItem(&context, QStringLiteral("7"), QStringLiteral("JSD&x=1")),
         "/rest/refinedtheme-jsd/latest/client/item/7?itemType=JSD%26x%3D1&loadStructures=true"},
    };
    for (const Case &c : cases)
        ASSERT_TRUE(settled(c.call));
    std::vector<std::string> targets;
    for (const auto &r : site.requests())
        targets.push_back(r.target);
    std::vector<std::string> expected;
    for (const Case &c : cases)
        expected.push_back(c.target);
    std::sort(targets.begin(), targets.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(targets, expected);
    EXPECT_TRUE(logText().contains(QStringLiteral("] : Refined Theme Rest API :  ") + serverUrl()
                                   + QStringLiteral("/rest/refinedtheme-jsd/latest/client/site/global?loadStructures=true")))
        << logText().toStdString();
}

TEST_F(RefinedThemeRestApiIntegrationTest, AMissingAddOnRejectsWithItsStatus)
{
    storeSite(serverUrl());
    site.script("GET", "/rest/refinedtheme-jsd/latest/client/site/global",
                Reply::html("<html><body>No such resource</body></html>", 404));
    RefinedThemeRestApi api;
    const RestPromise answer = api.getSite(&context, QStringLiteral("global"));
    ASSERT_TRUE(settled(answer));
    ASSERT_TRUE(answer.isRejected());
    EXPECT_EQ(answer.error()->statusCode, 404);
}

TEST_F(RefinedThemeRestApiIntegrationTest, TheCompanionPluginIsAskedOnAJarOfItsOwn)
{
    storeSite(serverUrl());
    QNetworkCookie cookie("JSESSIONID", "live-session");
    cookie.setDomain(QStringLiteral("127.0.0.1"));
    cookie.setPath(QStringLiteral("/"));
    CookieStore().saveCookies({cookie});
    Reply answer = Reply::json(R"({"apiVersion":3})");
    answer.headers.emplace_back("Set-Cookie", "JSESSIONID=from-plugin; Path=/");
    site.script("GET", "/plugins/servlet/tulmec/AddonInfo", answer);

    AddonInfoApiRequest api;
    const RestPromise info = api.getAddonInfo(&context);
    ASSERT_TRUE(settled(info));
    ASSERT_TRUE(info.isFulfilled());
    EXPECT_EQ((*info.value())["apiVersion"].intValue(), 3);
    ASSERT_EQ(site.requests().size(), 1u);
    EXPECT_EQ(site.requests()[0].header("Cookie"), "");

    // The session goes on with its own cookie, in the jar and in the kept list.
    site.clearScripts();
    site.script("GET", "/rest/test/after", Reply::json("{}"));
    RestCall after(&context, "GET", QUrl(serverUrl() + QStringLiteral("/rest/test/after")));
    const RestPromise next = RestApi::json(after);
    ASSERT_TRUE(settled(next));
    EXPECT_EQ(site.requestsTo("/rest/test/after").at(0).header("Cookie"), "JSESSIONID=live-session");
}

} // namespace
