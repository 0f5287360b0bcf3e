#include "PortalRoutes.h"

#include "FakeSite.h"
#include "UrlText.h"

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <string>

namespace testsite {

namespace {

using Json = nlohmann::ordered_json;

struct PortalRoutesUser {
    std::vector<std::string> roles;
    bool administrator = false;
};

// The routes run on the site's threads; each site's users stay apart.
std::mutex gPortalRoutesMutex;
std::map<const FakeSite *, std::map<std::string, PortalRoutesUser>> gPortalRoutesUsers;

PortalRoutesUser portalRoutesUser(const FakeSite &site, const std::string &name)
{
    std::lock_guard lock(gPortalRoutesMutex);
    const auto users = gPortalRoutesUsers.find(&site);
    if (users == gPortalRoutesUsers.end())
        return {};
    const auto user = users->second.find(name);
    return user == users->second.end() ? PortalRoutesUser() : user->second;
}

std::string portalRoutesRoleName(const std::string &key)
{
    if (key == PortalRoutes::kAgentRole)
        return "Jira Service Management";
    if (key == "jira-software")
        return "Jira Software";
    return key;
}

// Whether the comma-separated "expand" of the request names what.
bool portalRoutesExpands(const RecordedRequest &request, const std::string &what)
{
    const std::string expand = "," + request.queryValue("expand") + ",";
    return expand.find("," + what + ",") != std::string::npos;
}

// The signed-in user's own record: the roles are counted, and listed only when expanded.
Reply myself(const FakeSite &site, const RecordedRequest &request, const std::string &version)
{
    const std::string name = site.sessionUser(request);
    if (name.empty())
        return Reply::json(R"({"message":"Client must be authenticated to access this resource."})", 401);
    const PortalRoutesUser user = portalRoutesUser(site, name);
    Json items = Json::array();
    if (portalRoutesExpands(request, "applicationRoles"))
        for (const std::string &key : user.roles)
            items.push_back({{"key", key}, {"name", portalRoutesRoleName(key)}});
    const std::string base = site.baseUrlOf(request) + "/rest/api/" + version + "/user";
    Json record = Json::object();
    if (site.isCloud()) {
        record["self"] = base + "?accountId=" + name;
        record["accountId"] = "acct-" + name;
        // A portal-only customer's account is of its own kind.
        record["accountType"] = user.roles.empty() ? "customer" : "atlassian";
    } else {
        record["self"] = base + "?username=" + name;
        record["key"] = name;
        record["name"] = name;
    }
    record["emailAddress"] = name + "@example.com";
    record["displayName"] = name;
    record["active"] = true;
    record["timeZone"] = "Europe/Berlin";
    record["groups"] = {{"size", 0}, {"items", Json::array()}};
    record["applicationRoles"] = {{"size", user.roles.size()}, {"items", items}};
    record["expand"] = "groups,applicationRoles";
    return Reply::json(record.dump());
}

// Every application role of the site: "Administer Jira" is needed, as the site says.
Reply allRoles(const FakeSite &site, const RecordedRequest &request)
{
    const std::string name = site.sessionUser(request);
    if (name.empty())
        return Reply::json(R"({"message":"Client must be authenticated to access this resource."})", 401);
    if (!portalRoutesUser(site, name).administrator)
        return Reply::json(R"({"errorMessages":["You are not authorized to perform this action. Administrator privileges are required."],"errors":{}})",
                           403);
    Json roles = Json::array();
    for (const char *key : {PortalRoutes::kAgentRole, "jira-software"})
        roles.push_back({{"key", key}, {"name", portalRoutesRoleName(key)}, {"platform", false}});
    return Reply::json(roles.dump());
}

Reply signedIn(const FakeSite &site, const RecordedRequest &request, const std::string &name)
{
    if (!site.hasSession(request))
        return Reply::json(R"({"message":"Client must be authenticated to access this resource."})", 401);
    const std::string body = site.dataFor(name, request);
    if (body.empty())
        return Reply::json(R"({"errorMessage":"The site has no sample data for this resource."})", 404);
    return Reply::json(body);
}

// ".../client/site/<key>": the theming add-on's help-centre site of that key.
Reply themingSite(const FakeSite &site, const RecordedRequest &request)
{
    const std::string prefix = "/rest/refinedtheme-jsd/latest/client/site/";
    const std::string key = request.decodedPath().substr(prefix.size());
    if (!UrlText::isPlainName(key))
        return Reply::json(R"({"message":"No such site."})", 404);
    return signedIn(site, request, "refinedtheme/site-" + key);
}

}  // namespace

void PortalRoutes::install(FakeSite &site)
{
    FakeSite *s = &site;
    site.route("GET", "/rest/servicedeskapi/servicedesk",
               [s](const RecordedRequest &r) { return signedIn(*s, r, "servicedesk"); });
    {
        std::lock_guard lock(gPortalRoutesMutex);
        gPortalRoutesUsers[&site] = {{"agent", {{kAgentRole}, false}}, {"admin", {{"jira-software"}, true}}};
    }
    site.addUser("agent", "agent");
    site.addUser("admin", "admin");
    // A server site has no version 3 of its platform interface.
    const std::vector<std::string> versions = site.isCloud() ? std::vector<std::string>{"2", "3"}
                                                             : std::vector<std::string>{"2"};
    for (const std::string &version : versions) {
        site.route("GET", "/rest/api/" + version + "/myself",
                   [s, version](const RecordedRequest &r) { return myself(*s, r, version); });
        site.route("GET", "/rest/api/" + version + "/applicationrole",
                   [s](const RecordedRequest &r) { return allRoles(*s, r); });
    }
    site.routePrefix("GET", "/rest/refinedtheme-jsd/latest/client/site/", themingSite);
    // The companion plugin speaks of itself to anyone: the app asks without the session.
    if (!site.isCloud())
        site.route("GET", "/plugins/servlet/tulmec/AddonInfo", [s](const RecordedRequest &r) {
            const std::string body = s->dataFor("tulmec/AddonInfo", r);
            return body.empty() ? Reply::html("<html><body>Not found</body></html>", 404) : Reply::json(body);
        });
}

void PortalRoutes::setRoles(const FakeSite &site, const std::string &user, std::vector<std::string> roles,
                           bool administrator)
{
    std::lock_guard lock(gPortalRoutesMutex);
    gPortalRoutesUsers[&site][user] = {std::move(roles), administrator};
}

}  // namespace testsite
