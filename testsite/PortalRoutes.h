#pragma once

#include <string>
#include <vector>

namespace testsite {

class FakeSite;

// What the home tab asks a site for besides the portal models: the service desks, the
// signed-in user's own record ("myself", with their application roles when asked to expand
// "applicationRoles"), the theming add-on's sites and the companion plugin's information.
// The site's answers come from its data folder; the REST resources answer only a signed-in
// session, as a real site does. The list of every application role is an administrator's
// alone: anyone else is answered 403. Users are customers without roles unless given some:
// the site knows "agent" (password "agent"), an agent of the service desk, and "admin"
// (password "admin"), an administrator who works in another product, no agent.
class PortalRoutes {
public:
    static void install(FakeSite &site);

    // The application role of the service desk's agents.
    static constexpr const char *kAgentRole = "jira-servicedesk";
    // The roles (keys such as kAgentRole, "jira-software") user holds on site, and whether
    // they administer it.
    static void setRoles(const FakeSite &site, const std::string &user, std::vector<std::string> roles,
                         bool administrator = false);
};

}  // namespace testsite
