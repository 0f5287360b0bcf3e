#pragma once

namespace testsite {

class FakeSite;

// What the home tab asks a site for besides the portal models: the service desks, the
// user's application roles, the theming add-on's sites and the companion plugin's
// information. The site's answers come from its data folder; the REST resources answer only
// a signed-in session, as a real site does.
class PortalRoutes {
public:
    static void install(FakeSite &site);
};

}  // namespace testsite
