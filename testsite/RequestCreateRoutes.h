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
// Both roads refuse a request without the values its request type requires in the form the
// site last showed for it (ServedForms; the sample form where it showed none): the web form
// with its page, the REST creation with 400, the site's "errorMessage" and the field errors.
// A request raised either way joins the request list (CreatedRequests) and opens, showing
// its request type, date and the values it was raised with.
class RequestCreateRoutes {
public:
    static constexpr const char *kXsrfToken = "T1";
    static constexpr const char *kWebFormKey = "SD-7";
    static constexpr const char *kRestKey = "SD-8";

    static void install(FakeSite &site);
};

}  // namespace testsite
