#include "ServiceDeskRoutes.h"

#include "AccountRoutes.h"
#include "AvatarRoutes.h"
#include "RequestCreateRoutes.h"
#include "RequestComments.h"
#include "RequestListRoutes.h"
#include "RequestRoutes.h"

#include "CreatedRequests.h"
#include "FakeSite.h"
#include "UrlText.h"

#include <nlohmann/json.hpp>

namespace testsite {

namespace {

using Json = nlohmann::ordered_json;

std::string sessionCookie(const std::string &token)
{
    return std::string(FakeSite::kSessionCookie) + "=" + token + "; Path=/; HttpOnly";
}

Reply dataReply(const FakeSite &site, const char *name, const RecordedRequest &request)
{
    const std::string body = site.dataFor(name, request);
    if (body.empty())
        return Reply::json(R"({"errorMessage":"The site has no sample data for this resource."})", 500);
    return Reply::json(body);
}

// options.<model>.<key> of a models body, "" when it is no text.
std::string optionText(const Json &body, const char *model, const char *key)
{
    if (!body.contains("options") || !body["options"].is_object())
        return {};
    const Json &options = body["options"];
    if (!options.contains(model) || !options[model].is_object() || !options[model].contains(key)
        || !options[model][key].is_string())
        return {};
    return options[model][key].get<std::string>();
}

// A subscribed customer is offered to unsubscribe, in both forms of the request's actions.
void offerSubscription(Json &details, bool subscribed)
{
    if (details.contains("subscribeAction"))
        details["subscribeAction"] = subscribed ? "unsubscribe" : "subscribe";
    if (!details.contains("actionSections") || !details["actionSections"].is_array())
        return;
    for (Json &section : details["actionSections"]) {
        if (!section.is_object() || !section.contains("items") || !section["items"].is_array())
            continue;
        for (Json &item : section["items"]) {
            const std::string key = item.is_object() ? item.value("key", "") : std::string();
            if (key != "com.atlassian.servicedesk:cr-subscribe-notification"
                && key != "com.atlassian.servicedesk:cr-unsubscribe-notification")
                continue;
            item["key"] = subscribed ? "com.atlassian.servicedesk:cr-unsubscribe-notification"
                                     : "com.atlassian.servicedesk:cr-subscribe-notification";
            item["label"] = subscribed ? "Don't notify me" : "Notify me";
        }
    }
}

Reply models(const FakeSite &site, const RecordedRequest &request)
{
    const Json body = Json::parse(request.body, nullptr, false);
    if (!body.is_object() || !body.contains("models") || !body["models"].is_array())
        return Reply::json(R"({"errorMessage":"The request must name the models it wants."})", 400);
    Json answer = Json::object();
    for (const Json &model : body["models"]) {
        if (!model.is_string() || !UrlText::isPlainName(model.get<std::string>()))
            continue;
        const std::string name = model.get<std::string>();
        std::string text;
        if (name == "reqDetails") {
            // One request's details, by the key the portal asks about; an unknown one is no
            // request of the site.
            const std::string key = optionText(body, "reqDetails", "key");
            if (UrlText::isPlainName(key))
                text = site.dataFor("models/reqDetails-" + key, request);
            if (text.empty())
                return Reply::json(R"({"errorMessage":"Request does not exist or you do not have permission to see it."})",
                                   404);
        } else if (name == "portal") {
            const std::string id = optionText(body, "portal", "id");
            if (UrlText::isPlainName(id))
                text = site.dataFor("models/portal-" + id, request);
            if (text.empty())
                text = site.dataFor("models/portal", request);
        } else if (name == "reqCreate") {
            // A request type's form, by the id the portal asks about; the portal page that
            // holds the form carries the web form's XSRF token.
            const std::string id = optionText(body, "reqCreate", "id");
            if (UrlText::isPlainName(id))
                text = site.dataFor("models/reqCreate-" + id, request);
            if (text.empty())
                text = site.dataFor("models/reqCreate", request);
            if (!text.empty())
                answer["xsrfToken"] = RequestCreateRoutes::kXsrfToken;
        } else if (name == "portalWebFragments") {
            // The panels of one portal's create page of a request type, or of one request's
            // page, where the add-ons put theirs; every other page has the site's plain fragments.
            const std::string portal = body["options"].is_object() && body["options"].contains("portalId")
                                               && body["options"]["portalId"].is_string()
                                           ? body["options"]["portalId"].get<std::string>()
                                           : std::string();
            const std::string type = optionText(body, "reqCreate", "id");
            const std::string viewed = optionText(body, "reqDetails", "key");
            if (optionText(body, "portalWebFragments", "portalPage") == "VIEW_REQUEST" && UrlText::isPlainName(viewed))
                text = site.dataFor("models/portalWebFragments-view-" + viewed, request);
            else if (UrlText::isPlainName(portal) && UrlText::isPlainName(type))
                text = site.dataFor("models/portalWebFragments-" + portal + "-" + type, request);
            if (text.empty())
                text = site.dataFor("models/portalWebFragments", request);
        } else if (RequestListRoutes::answers(name)) {
            text = RequestListRoutes::model(site, name, request);
        } else {
            text = site.dataFor("models/" + name, request);
        }
        if (text.empty())
            continue;
        Json value = Json::parse(text, nullptr, false);
        if (value.is_discarded())
            continue;
        const std::string moved = RequestRoutes::transitionedStatus(site);
        if (name == "reqDetails" && !moved.empty() && value.contains("issue") && value["issue"].is_object()
            && value["issue"].value("key", "") == RequestRoutes::kRequestKey)
            value["issue"]["status"] = moved;
        if (name == "reqDetails" && value.contains("issue") && value["issue"].is_object()
            && value["issue"].value("key", "") == RequestRoutes::kRequestKey)
            offerSubscription(value, RequestRoutes::subscribed(site));
        if (name == "reqDetails")
            RequestComments::addToStream(site, value);
        // A request raised here shows what it was raised with.
        if (name == "reqDetails" && value.contains("issue") && value["issue"].is_object()) {
            const Json created = CreatedRequests::find(site, value["issue"].value("key", ""));
            if (created.is_object())
                for (const char *key : {"summary", "requestTypeId", "requestTypeName", "friendlyDate", "fields"})
                    if (created.contains(key))
                        value["issue"][key] = created[key];
        }
        answer[name] = std::move(value);
    }
    return Reply::json(answer.dump());
}

// The portal's own login form. A wrong password is no HTTP failure: the form answers 200 with
// every flag false, which sends clients of server sites on to the JSON login.
Reply formLogin(FakeSite &site, const RecordedRequest &request)
{
    std::string user;
    std::string password;
    for (const auto &[name, value] : UrlText::formFields(request.body)) {
        if (name == "os_username")
            user = value;
        else if (name == "os_password")
            password = value;
    }
    if (!user.empty() && site.checkPassword(user, password)) {
        Reply reply = Reply::json(R"({"loginSucceeded":true})");
        reply.headers.emplace_back("Set-Cookie", sessionCookie(site.createSession(user)));
        return reply;
    }
    Reply reply = Reply::json(R"({"loginSucceeded":false,"loginFailedByPermissions":false,)"
                              R"("passwordResetRequired":false,"captchaFailure":false,)"
                              R"("communicationError":false,"loginError":false})");
    reply.headers.emplace_back("X-Seraph-LoginReason", "AUTHENTICATED_FAILED");
    return reply;
}

std::string jsonText(const Json &object, const char *key)
{
    return object.is_object() && object.contains(key) && object[key].is_string() ? object[key].get<std::string>()
                                                                                 : std::string();
}

// The server's JSON login; an error status with a JSON message, as the site answers it.
Reply jsonLogin(FakeSite &site, const RecordedRequest &request)
{
    const Json body = Json::parse(request.body, nullptr, false);
    const std::string user = jsonText(body, "username");
    if (!user.empty() && site.checkPassword(user, jsonText(body, "password"))) {
        Reply reply = Reply::json("{}");
        reply.headers.emplace_back("Set-Cookie", sessionCookie(site.createSession(user)));
        return reply;
    }
    return Reply::json(R"({"message":"Incorrect username or password."})", 401);
}

// Cloud sites: which sign-in step follows the e-mail address: a password for a known user,
// the sign-up for an unknown one, single sign-on for an organisation's domain.
Reply twoStepAction(FakeSite &site, const RecordedRequest &request)
{
    const Json body = Json::parse(request.body, nullptr, false);
    const std::string email = jsonText(body, "email");
    if (email.empty())
        return Reply::json(R"({"errorMessage":"An email address is required."})", 400);
    // Addresses of a domain under "sso." belong to an organisation that signs in through the
    // identity service.
    const auto at = email.find('@');
    if (at != std::string::npos && email.compare(at + 1, 4, "sso.") == 0)
        return Reply::json(R"({"action":"atlassian.account.login"})");
    return Reply::json(site.hasUser(email) ? R"({"action":"customer.account.password"})"
                                           : R"({"action":"customer.account.signup"})");
}

// Cloud sites: the identity service's sign-in, reached when the portal form does not sign in.
Reply cloudAuthenticate(FakeSite &site, const RecordedRequest &request)
{
    const Json body = Json::parse(request.body, nullptr, false);
    const std::string email = jsonText(body, "email");
    if (!email.empty() && site.checkPassword(email, jsonText(body, "password"))) {
        Reply reply = Reply::json(R"({"redirectUrl":"/servicedesk/customer/portals"})");
        reply.headers.emplace_back("Set-Cookie", sessionCookie(site.createSession(email)));
        return reply;
    }
    return Reply::json(R"({"errorDetail":"Your email or password is incorrect."})", 401);
}

// The request-editing add-on: which fields of a request type a customer may still change,
// from the sample data where a request type has its own (jsdutils/request-edit-config-<project>-<type>).
Reply requestEditConfig(const FakeSite &site, const RecordedRequest &request)
{
    // Segments are split before they are decoded: an id may hold an encoded "/".
    const std::string prefix = "/rest/jsdutils/1.0/request-edit-config/";
    const std::string rest = request.path.size() > prefix.size() ? request.path.substr(prefix.size()) : std::string();
    const auto slash = rest.find('/');
    if (request.path.compare(0, prefix.size(), prefix) != 0 || slash == std::string::npos || slash == 0
        || slash + 1 >= rest.size() || rest.find('/', slash + 1) != std::string::npos)
        return Reply::json(R"({"errorMessage":"Name a project and a request type."})", 404);
    const std::string project = UrlText::percentDecode(rest.substr(0, slash), false);
    const std::string type = UrlText::percentDecode(rest.substr(slash + 1), false);
    if (UrlText::isPlainName(project) && UrlText::isPlainName(type)) {
        const std::string own = site.dataFor("jsdutils/request-edit-config-" + project + "-" + type, request);
        if (!own.empty())
            return Reply::json(own);
    }
    Json answer = Json::object();
    answer["projectId"] = project;
    answer["requestTypeId"] = type;
    answer["editable"] = true;
    answer["fields"] = Json::array({Json{{"fieldId", "summary"}}, Json{{"fieldId", "description"}}});
    return Reply::json(answer.dump());
}

// The request-editing add-on's edit metadata of a request: the definitions of the fields
// its customers may edit.
Reply editCreatemeta(const FakeSite &site, const RecordedRequest &request)
{
    const std::string prefix = "/rest/jsdutils/1.0/issue/";
    const std::string suffix = "/createmeta";
    const std::string &path = request.path;
    if (path.size() <= prefix.size() + suffix.size()
        || path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
        return Reply::json(R"({"errorMessage":"Not found."})", 404);
    const std::string key = UrlText::percentDecode(path.substr(prefix.size(), path.size() - prefix.size() - suffix.size()), false);
    if (site.data("jsdutils/issue-" + key).empty())
        return Reply::json(R"({"errorMessage":"Issue does not exist."})", 404);
    return dataReply(site, "jsdutils/createmeta", request);
}

// The request-editing add-on's field configurations: for each field the body names (in the
// body's order), the request's current value, from the request's sample file.
Reply fieldConfigurations(const FakeSite &site, const RecordedRequest &request)
{
    const Json body = Json::parse(request.body, nullptr, false);
    if (!body.is_object() || !body.contains("issueKey") || !body["issueKey"].is_string() || !body.contains("fields")
        || !body["fields"].is_array())
        return Reply::json(R"({"errorMessage":"Name the issue and its fields."})", 400);
    const std::string values = site.data("jsdutils/issue-" + body["issueKey"].get<std::string>());
    if (values.empty())
        return Reply::json(R"({"errorMessage":"Issue does not exist."})", 404);
    const Json known = Json::parse(values, nullptr, false);
    Json answer = Json::array();
    for (const Json &field : body["fields"]) {
        if (field.is_string() && known.is_object() && known.contains(field.get<std::string>()))
            answer.push_back(known[field.get<std::string>()]);
    }
    return Reply::json(answer.dump());
}

// The data-feed add-on's panel page: its token for the add-on's cloud service sits in a
// <meta> of the head, as the add-on renders it.
Reply dataFeedPanel(const RecordedRequest &)
{
    return Reply::html("<!DOCTYPE html><html><head><title>Data feed</title>"
                       "<meta name=\"ajs-context-path\" content=\"\">"
                       "<meta name=\"jwtToken\" content=\"eyJhbGciOiJIUzI1NiJ9.eyJpc3MiOiJuZmVlZCJ9.c2lnbmF0dXJl\">"
                       "<meta name=\"pageSize\" content=\"25\">"
                       "</head><body><div id=\"nfeed-panel\"></div></body></html>");
}

// Attachment contents: a few bytes that name the attachment, so a test can tell them apart.
Reply serviceDeskRoutesAttachment(const RecordedRequest &request)
{
    Reply reply;
    reply.status = 200;
    reply.contentType = "application/octet-stream";
    reply.body = "attachment:" + request.decodedPath().substr(std::string("/secure/attachment/").size());
    return reply;
}

}  // namespace

void ServiceDeskRoutes::install(FakeSite &site)
{
    // First, so that the routes below win where both answer the same path.
    AccountRoutes::install(site);
    AvatarRoutes::install(site);
    FakeSite *s = &site;
    site.route("GET", "/rest/servicedeskapi/info", [s](const RecordedRequest &r) { return dataReply(*s, "info", r); });
    site.route("GET", "/rest/api/2/serverInfo", [s](const RecordedRequest &r) { return dataReply(*s, "serverInfo", r); });
    site.route("POST", "/rest/servicedesk/1/customer/models", models);
    site.route("POST", "/servicedesk/customer/user/login", formLogin);
    site.routePrefix("GET", "/rest/jsdutils/1.0/request-edit-config/",
                     [s](const RecordedRequest &r) { return requestEditConfig(*s, r); });
    site.routePrefix("GET", "/rest/jsdutils/1.0/issue/", editCreatemeta);
    site.route("POST", "/rest/jsdutils/1.0/issue", fieldConfigurations);
    site.route("GET", "/plugins/servlet/data-feed/panel", dataFeedPanel);
    site.routePrefix("GET", "/secure/attachment/", serviceDeskRoutesAttachment);
    if (site.isCloud()) {
        site.route("POST", "/rest/servicedesk/customer-management/1/twosteplogin/action", twoStepAction);
        site.route("POST", "/jsd-login/v1/authentication/authenticate", cloudAuthenticate);
    } else {
        site.route("POST", "/rest/tsv/1.0/authenticate", jsonLogin);
    }
}

}  // namespace testsite
