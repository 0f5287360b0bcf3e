#include "RequestCreateRoutes.h"

#include "AttachmentUploadRoutes.h"
#include "CreatedRequests.h"
#include "FakeSite.h"
#include "UrlText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace testsite {

namespace {

using Json = nlohmann::ordered_json;

const std::string kPortalPrefix = "/servicedesk/customer/portal/";
const std::string kServiceDeskPrefix = "/rest/servicedeskapi/servicedesk/";

Reply error(const std::string &message, int status)
{
    Json body = Json::object();
    body["errorMessage"] = message;
    return Reply::json(body.dump(), status);
}

std::string textOf(const Json &object, const char *key)
{
    return object.is_object() && object.contains(key) && object[key].is_string() ? object[key].get<std::string>()
                                                                                 : std::string();
}

// The request list's row of a request the signed-in customer raised on a portal (its desk
// has the portal's id on this site).
void remember(const FakeSite &site, const std::string &key, const std::string &portal, const std::string &summary)
{
    const Json portals = Json::parse(site.data("models/portals"), nullptr, false);
    std::string portalName;
    if (portals.is_array())
        for (const Json &p : portals)
            if (textOf(p, "id") == portal)
                portalName = textOf(p, "name");
    Json row = Json::object();
    row["key"] = key;
    row["summary"] = summary;
    row["reporterDisplayName"] = textOf(Json::parse(site.data("models/user"), nullptr, false), "displayName");
    row["status"] = "Waiting for support";
    row["portalName"] = portalName;
    row["portalBaseUrl"] = kPortalPrefix + portal;
    CreatedRequests::add(site, std::move(row));
}

// The portal's page for a form post it cannot take, as a browser would be shown it.
Reply formPage(const std::string &title)
{
    return Reply::html("<!DOCTYPE html><html><head><title>" + title + "</title></head><body><h1>" + title
                       + "</h1></body></html>");
}

// POST /servicedesk/customer/portal/<portal>/create/<request type>, form-encoded.
Reply webCreate(const FakeSite &site, const RecordedRequest &request)
{
    const std::vector<std::string> segments = request.segmentsAfter(kPortalPrefix);
    if (segments.size() != 3 || segments[0].empty() || segments[1] != "create" || segments[2].empty())
        return error("No such page.", 404);
    if (!site.hasSession(request))
        return formPage("Log in");
    std::string token;
    std::string summary;
    std::vector<std::string> files;
    for (const auto &[name, value] : UrlText::formFields(request.body)) {
        if (name == "atl_token")
            token = value;
        else if (name == "summary")
            summary = value;
        else if (name == "filetoconvert")
            files.push_back(value);
    }
    if (token != RequestCreateRoutes::kXsrfToken)
        return formPage("XSRF Security Token Missing");
    if (summary.empty())
        return formPage("Summary is required");
    remember(site, RequestCreateRoutes::kWebFormKey, segments[0], summary);
    AttachmentUploadRoutes::attachIds(site, RequestCreateRoutes::kWebFormKey, files);
    Json answer = Json::object();
    answer["issueKey"] = RequestCreateRoutes::kWebFormKey;
    answer["issueId"] = "10107";
    return Reply::json(answer.dump());
}

// POST /rest/servicedeskapi/request, JSON.
Reply restCreate(const FakeSite &site, const RecordedRequest &request)
{
    if (!site.hasSession(request))
        return Reply::empty(401);
    const Json body = Json::parse(request.body, nullptr, false);
    if (!body.is_object() || !body.contains("serviceDeskId") || !body["serviceDeskId"].is_string()
        || !body.contains("requestTypeId") || !body["requestTypeId"].is_string())
        return error("Name the service desk and the request type.", 400);
    if (!body.contains("requestFieldValues") || !body["requestFieldValues"].is_object())
        return error("The request needs its field values.", 400);
    remember(site, RequestCreateRoutes::kRestKey, body["serviceDeskId"].get<std::string>(),
             textOf(body["requestFieldValues"], "summary"));
    Json answer = Json::object();
    answer["issueId"] = "10108";
    answer["key"] = RequestCreateRoutes::kRestKey;
    return Reply::json(answer.dump(), 201);
}

// POST /rest/jsdutils/1.0/issue/edit: the add-on answers a save with an empty 200.
Reply edit(const FakeSite &site, const RecordedRequest &request)
{
    if (!site.hasSession(request))
        return Reply::empty(401);
    const Json body = Json::parse(request.body, nullptr, false);
    if (!body.is_object() || !body.contains("issueKey") || !body["issueKey"].is_string()
        || !body.contains("fields") || !body["fields"].is_object())
        return error("Name the request and its fields.", 400);
    Reply reply = Reply::empty(200);
    return reply;
}

// GET /rest/servicedeskapi/servicedesk/<desk>/requesttype/<type>/field.
Reply requestTypeFields(const FakeSite &site, const RecordedRequest &request)
{
    const std::vector<std::string> segments = request.segmentsAfter(kServiceDeskPrefix);
    if (segments.size() != 4 || segments[1] != "requesttype" || segments[3] != "field")
        return error("No such resource.", 404);
    std::string text = site.dataFor("requesttype/fields-" + segments[2], request);
    if (text.empty())
        text = site.dataFor("requesttype/fields", request);
    return text.empty() ? error("The request type does not exist.", 404) : Reply::json(text);
}

}  // namespace

void RequestCreateRoutes::install(FakeSite &site)
{
    CreatedRequests::reset(site);
    site.routePrefix("POST", kPortalPrefix, webCreate);
    site.route("POST", "/rest/servicedeskapi/request", restCreate);
    site.route("POST", "/rest/jsdutils/1.0/issue/edit", edit);
    site.routePrefix("GET", kServiceDeskPrefix, requestTypeFields);
    // The Insight service-desk add-on is installed; it configures the fields of the request
    // types that have a configuration in the sample data, none of the others.
    site.route("GET", "/rest/insight_servicedesk/1.0/servicedesk/portalconfig", [&site](const RecordedRequest &r) {
        const std::string type = r.queryValue("requestTypeId");
        const bool plain = std::all_of(type.begin(), type.end(), [](unsigned char c) { return std::isalnum(c); });
        const std::string text = plain && !type.empty() ? site.dataFor("insight/portalconfig-" + type, r) : std::string();
        return Reply::json(text.empty() ? std::string(R"({"customFieldEntries":[]})") : text);
    });
}

}  // namespace testsite
