#include "AccountRoutes.h"

#include "FakeSite.h"
#include "UrlText.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdio>
#include <string>

namespace testsite {

namespace {

using Json = nlohmann::ordered_json;

std::string text(const Json &object, const char *key)
{
    return object.is_object() && object.contains(key) && object[key].is_string() ? object[key].get<std::string>()
                                                                                 : std::string();
}

bool looksLikeEmail(const std::string &email)
{
    const auto at = email.find('@');
    return at != std::string::npos && at > 0 && email.find('.', at) != std::string::npos && email.back() != '.';
}

Reply fieldError(const std::string &field, const std::string &message, int status = 400)
{
    Json error = Json::object();
    error["field"] = field;
    error["errorMessage"] = message;
    Json body = Json::object();
    body["errors"] = Json::array({error});
    return Reply::json(body.dump(), status);
}

std::string htmlEscaped(const std::string &in)
{
    std::string out;
    for (const char c : in) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string page(const std::string &title, const std::string &body)
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body>" + body
           + "</body></html>";
}

// The XSRF cookie the site sets on its pages; the last part tells whether the visitor is
// signed in. Each value differs, as the site's do.
std::string xsrfCookie(bool signedIn)
{
    static std::atomic<unsigned> counter{0x5a17};
    const unsigned n = counter.fetch_add(0x1f3);
    char id[32];
    std::snprintf(id, sizeof id, "B7QZ-%04X-%04X-K3LV", n & 0xffff, (n * 7919) & 0xffff);
    return std::string(AccountRoutes::kXsrfCookie) + "=" + id + "|" + std::to_string(n) + "|"
           + (signedIn ? "lin" : "lout") + "; Path=/";
}

Reply redirect(const std::string &location)
{
    Reply reply = Reply::html(page("Moved", "<a href=\"" + htmlEscaped(location) + "\">continue</a>"), 302);
    reply.headers.emplace_back("Location", location);
    return reply;
}

// Only a path on this site: a login form is no open redirect.
std::string localDestination(const std::string &destination)
{
    if (destination.size() > 1 && destination[0] == '/' && destination[1] != '/' && destination[1] != '\\')
        return destination;
    return "/servicedesk/customer/portals";
}

std::string formValue(const RecordedRequest &request, const char *name)
{
    for (const auto &[key, value] : UrlText::formFields(request.body))
        if (key == name)
            return value;
    return {};
}

// Server portals: the customer's own sign-up page. Success has no body; the new customer
// signs in with the e-mail address and the password.
Reply serverSignUp(FakeSite &site, const RecordedRequest &request)
{
    const Json body = Json::parse(request.body, nullptr, false);
    if (!body.is_object())
        return Reply::json(R"({"errorMessage":"The request is not valid JSON."})", 400);
    const std::string email = text(body, "email");
    if (!looksLikeEmail(email))
        return fieldError("email", "Enter a valid email address.");
    if (site.hasUser(email))
        return fieldError("email", "An account with this email address already exists.");
    if (text(body, "fullname").empty())
        return fieldError("fullname", "Enter your full name.");
    const std::string password = text(body, "password");
    if (password.empty())
        return fieldError("password", "Enter a password.");
    site.addUser(email, password);
    return Reply::empty(204);
}

// Cloud portals: sign-up sends an e-mail with a link that sets the password.
Reply cloudSignUp(FakeSite &site, const RecordedRequest &request)
{
    const Json body = Json::parse(request.body, nullptr, false);
    const std::string email = text(body, "email");
    if (!looksLikeEmail(email))
        return fieldError("email", "Enter a valid email address.");
    if (site.hasUser(email))
        return fieldError("email", "An account with this email address already exists.");
    return Reply::json("{}");
}

// Server portals: the recovery mail goes out for any user name, so the page tells nobody
// which accounts exist.
Reply serverForgotPassword(const RecordedRequest &request)
{
    const Json body = Json::parse(request.body, nullptr, false);
    if (text(body, "username").empty())
        return fieldError("username", "Enter your username.");
    return Reply::empty(204);
}

// The identity service's reset call: it confirms in its body, for the accounts it knows.
Reply identityReset(FakeSite &site, const RecordedRequest &request)
{
    const Json body = Json::parse(request.body, nullptr, false);
    const std::string email = text(body, "email");
    if (!looksLikeEmail(email))
        return fieldError("email", "Enter a valid email address.");
    if (request.queryValue("continue").empty())
        return Reply::json(R"({"errorMessage":"Missing continue address."})", 400);
    return Reply::json(site.hasUser(email) ? R"({"isSuccessful":true})" : R"({"isSuccessful":false})");
}

Reply loginPage(const RecordedRequest &request, const std::string &error = {})
{
    const std::string destination = localDestination(request.queryValue("os_destination"));
    std::string body = "<h1>Log in</h1>";
    if (!error.empty())
        body += "<p id=\"login-error\">" + htmlEscaped(error) + "</p>";
    body += "<form id=\"login-form\" method=\"post\" action=\"/login.jsp\">"
            "<input type=\"text\" id=\"os_username\" name=\"os_username\">"
            "<input type=\"password\" id=\"os_password\" name=\"os_password\">"
            "<input type=\"hidden\" name=\"os_destination\" value=\""
            + htmlEscaped(destination)
            + "\">"
              "<button type=\"submit\" id=\"login\">Log in</button></form>";
    Reply reply = Reply::html(page("Log in", body));
    reply.headers.emplace_back("Set-Cookie", xsrfCookie(false));
    return reply;
}

// The browser sign-in: a session and a signed-in XSRF cookie, then on to the destination.
Reply loginSubmit(FakeSite &site, const RecordedRequest &request)
{
    const std::string user = formValue(request, "os_username");
    if (user.empty() || !site.checkPassword(user, formValue(request, "os_password"))) {
        RecordedRequest again = request;
        again.query = "os_destination=" + formValue(request, "os_destination");
        return loginPage(again, "Sorry, your username and password are incorrect.");
    }
    Reply reply = redirect(localDestination(formValue(request, "os_destination")));
    reply.headers.emplace_back("Set-Cookie", std::string(FakeSite::kSessionCookie) + "=" + site.createSession(user)
                                                 + "; Path=/; HttpOnly");
    reply.headers.emplace_back("Set-Cookie", xsrfCookie(true));
    return reply;
}

Reply twoFactorPage(FakeSite &site, const RecordedRequest &request)
{
    if (!site.hasSession(request))
        return redirect("/login.jsp");
    return Reply::html(page("Two-step verification",
                            "<h1>Enter your verification code</h1>"
                            "<form id=\"twofactor-form\" method=\"post\" action=\"/plugins/servlet/twofactor/verify\">"
                            "<input type=\"text\" id=\"code\" name=\"code\">"
                            "<button type=\"submit\" id=\"verify\">Verify</button></form>"));
}

Reply twoFactorSubmit(FakeSite &site, const RecordedRequest &request)
{
    if (!site.hasSession(request))
        return redirect("/login.jsp");
    if (formValue(request, "code").empty())
        return twoFactorPage(site, request);
    return redirect("/servicedesk/customer/portals");
}

Reply portalsPage(FakeSite &site, const RecordedRequest &request)
{
    const bool signedIn = site.hasSession(request);
    Reply reply = Reply::html(page("Help Center", signedIn ? "<h1>Help Center</h1><p id=\"welcome\">Welcome back</p>"
                                                           : "<h1>Help Center</h1><a href=\"/login.jsp\">Log in</a>"));
    reply.headers.emplace_back("Set-Cookie", xsrfCookie(signedIn));
    return reply;
}

}  // namespace

void AccountRoutes::install(FakeSite &site)
{
    if (site.isCloud()) {
        site.route("POST", "/rest/servicedesk/1/customer/pages/user/signup", cloudSignUp);
    } else {
        site.route("POST", "/servicedesk/customer/user/signup", serverSignUp);
        site.route("POST", "/servicedesk/customer/user/forgotpassword", serverForgotPassword);
    }
    // Any site can stand in for the identity service in tests.
    site.route("POST", "/rest/resetpassword", identityReset);

    site.route("GET", "/login.jsp", [](const RecordedRequest &r) { return loginPage(r); });
    site.route("POST", "/login.jsp", loginSubmit);
    site.route("GET", "/plugins/servlet/twofactor/verify", twoFactorPage);
    site.route("POST", "/plugins/servlet/twofactor/verify", twoFactorSubmit);
    site.route("GET", "/servicedesk/customer/portals", portalsPage);
}

}  // namespace testsite
