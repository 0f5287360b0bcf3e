#pragma once

namespace testsite {

class FakeSite;

// The pages and calls of a customer's account outside the signed-in portal: sign-up (the
// server portal's page and the cloud portal's call), password reset (the server portal's
// page and the identity service's call), and a browser sign-in of HTML pages (login form,
// two-factor step, portals page) for in-app web views. Errors answer as the site does:
// {"errors":[{"field":..., "errorMessage":...}]}.
class AccountRoutes {
public:
    static void install(FakeSite &site);

    // Marks of the site's XSRF cookie: signed in ("lin") or not ("lout").
    static constexpr const char *kXsrfCookie = "atlassian.xsrf.token";
};

}  // namespace testsite
