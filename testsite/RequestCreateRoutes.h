#pragma once

namespace testsite {

class FakeSite;

// What the create screen asks a site for and sends it: the request type's REST field list,
// the Insight portal configuration, the portal's web form for a new request, the REST
// creation and the request-editing add-on's save. The form itself comes with the portal
// models ("reqCreate" by request type id, "portalWebFragments"), answered by the models
// route from the data folder.
//
// The web form takes only the portal page's XSRF token (kXsrfToken) and a signed-in session,
// as a real site does; otherwise it answers 200 with an HTML page, which is no creation.
// A request raised either way joins the request list (CreatedRequests) and opens.
class RequestCreateRoutes {
public:
    static constexpr const char *kXsrfToken = "T1";
    static constexpr const char *kWebFormKey = "SD-7";
    static constexpr const char *kRestKey = "SD-8";

    static void install(FakeSite &site);
};

}  // namespace testsite
