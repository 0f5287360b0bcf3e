#include "AddonServiceRoutes.h"

#include "DataFeedRoutes.h"
#include "ExtenderRequestRoutes.h"
#include "FakeSite.h"
#include "UrlText.h"

#include <nlohmann/json.hpp>

namespace testsite {

namespace {

using Json = nlohmann::ordered_json;

Reply addonServiceRoutesMessage(const std::string &text, int status)
{
    Json body = Json::object();
    body["message"] = text;
    return Reply::json(body.dump(), status);
}

bool addonServiceRoutesAuthorised(const RecordedRequest &request)
{
    const std::string authorization = request.header("authorization");
    return authorization.rfind("JWT ", 0) == 0 && authorization.size() > 4;
}

// The sample addon/<name>.json, or fallback when the data folder has none.
Reply addonServiceRoutesSample(const FakeSite &site, const std::string &name, const RecordedRequest &request,
             const std::string &fallback)
{
    const std::string text = site.dataFor("addon/" + name, request);
    return Reply::json(text.empty() ? fallback : text);
}

Reply itemsConfiguration(const FakeSite &site, const RecordedRequest &request)
{
    if (!addonServiceRoutesAuthorised(request))
        return addonServiceRoutesMessage("A JWT authorization is required.", 401);
    // project/<project>/ticket-type/<type>
    const std::vector<std::string> s = request.segmentsAfter(std::string(AddonServiceRoutes::kDataFeedServicePath)
                                                             + "/api/items-configurations/portal/");
    if (s.size() != 4 || s[0] != "project" || s[2] != "ticket-type" || !UrlText::isPlainName(s[1])
        || !UrlText::isPlainName(s[3]))
        return addonServiceRoutesMessage("Unknown project or request type.", 404);
    return addonServiceRoutesSample(site, "items-configuration-" + s[1] + "-" + s[3], request, R"({"items":[]})");
}

// <field>?projectId=&ticketTypeId=[&parentIds=a,b&a=<value>&b=<value>]: the options of
// addon/items-options-<field>.json offered for the parents' values.
Reply itemsOptions(const FakeSite &site, const RecordedRequest &request)
{
    if (!addonServiceRoutesAuthorised(request))
        return addonServiceRoutesMessage("A JWT authorization is required.", 401);
    const std::vector<std::string> s =
        request.segmentsAfter(std::string(AddonServiceRoutes::kDataFeedServicePath) + "/api/items-options/v2/portal/");
    if (s.size() != 1 || !UrlText::isPlainName(s[0]) || request.queryValue("projectId").empty())
        return addonServiceRoutesMessage("Unknown item or project.", 404);
    const Json addonServiceRoutesSample = Json::parse(site.dataFor("addon/items-options-" + s[0], request), nullptr, false);
    Json reply = Json::object();
    reply["options"] = Json::array();
    const auto valuesOf = [&request](const std::string &parent) {
        const std::string value = request.queryValue(parent);
        return value.empty() ? std::vector<std::string>() : std::vector<std::string>{value};
    };
    if (addonServiceRoutesSample.is_object() && addonServiceRoutesSample.contains("options") && addonServiceRoutesSample["options"].is_array()) {
        for (Json option : addonServiceRoutesSample["options"]) {
            if (!DataFeedRoutes::offered(option, valuesOf))
                continue;
            option.erase("parents");
            reply["options"].push_back(option);
        }
    }
    return Reply::json(reply.dump());
}

Reply dynamicForms(const FakeSite &site, const RecordedRequest &request)
{
    if (!addonServiceRoutesAuthorised(request))
        return addonServiceRoutesMessage("A JWT authorization is required.", 401);
    // <project>/requestType/<type>
    const std::vector<std::string> s =
        request.segmentsAfter(std::string(AddonServiceRoutes::kFormsServicePath) + "/dynamic-forms/project/");
    if (s.size() != 3 || s[1] != "requestType" || !UrlText::isPlainName(s[0]) || !UrlText::isPlainName(s[2]))
        return addonServiceRoutesMessage("Unknown project or request type.", 404);
    return addonServiceRoutesSample(site, "dynamic-forms-" + s[0] + "-" + s[2], request, "[]");
}

Reply requestCreatemeta(const FakeSite &site, const RecordedRequest &request)
{
    if (!addonServiceRoutesAuthorised(request))
        return addonServiceRoutesMessage("A JWT authorization is required.", 401);
    const std::string desk = request.queryValue("serviceDeskId");
    const std::string type = request.queryValue("requestTypeId");
    const std::string project = request.queryValue("projectId");
    if (!UrlText::isPlainName(desk) || !UrlText::isPlainName(type) || !UrlText::isPlainName(project))
        return addonServiceRoutesMessage("serviceDeskId, requestTypeId and projectId are required.", 400);
    return addonServiceRoutesSample(site, "request-createmeta-" + type, request, R"({"fieldsCreatemeta":{"fields":{}}})");
}

Reply translations(const FakeSite &site, const RecordedRequest &request)
{
    if (!addonServiceRoutesAuthorised(request))
        return addonServiceRoutesMessage("A JWT authorization is required.", 401);
    // <portal>/requesttype/<type>/locale/<locale>, the project id as the bare query
    const std::vector<std::string> s =
        request.segmentsAfter(std::string(AddonServiceRoutes::kFormsServicePath) + "/translations/servicedesk/");
    if (s.size() != 5 || s[1] != "requesttype" || s[3] != "locale" || request.query.empty())
        return addonServiceRoutesMessage("Unknown request type or locale.", 404);
    if (!UrlText::isPlainName(s[4]))
        return Reply::json("{}");
    return addonServiceRoutesSample(site, "translations-" + s[4], request, "{}");
}

Reply bundledFields(const FakeSite &site, const RecordedRequest &request)
{
    if (!addonServiceRoutesAuthorised(request))
        return addonServiceRoutesMessage("A JWT authorization is required.", 401);
    const std::vector<std::string> s =
        request.segmentsAfter(std::string(AddonServiceRoutes::kFormsServicePath) + "/bundled-fields/");
    if (s.size() != 1 || !UrlText::isPlainName(s[0]) || request.queryValue("projectId").empty())
        return addonServiceRoutesMessage("Unknown bundled field.", 404);
    const std::string text = site.dataFor("addon/bundled-fields-" + s[0], request);
    if (text.empty())
        return addonServiceRoutesMessage("Unknown bundled field.", 404);
    return Reply::json(text);
}

Reply requestDetailsPanelData(const FakeSite &site, const RecordedRequest &request)
{
    if (!addonServiceRoutesAuthorised(request))
        return addonServiceRoutesMessage("A JWT authorization is required.", 401);
    const std::string id = request.queryValue("requestId");
    if (!UrlText::isPlainName(id) || request.queryValue("requestTypeId").empty()
        || request.queryValue("projectId").empty())
        return addonServiceRoutesMessage("requestId, requestTypeId and projectId are required.", 400);
    return addonServiceRoutesSample(site, "request-details-panel-" + id, request, "[]");
}

Reply requestDetailsFormsConfig(const FakeSite &site, const RecordedRequest &request)
{
    if (!addonServiceRoutesAuthorised(request))
        return addonServiceRoutesMessage("A JWT authorization is required.", 401);
    // <project>/requestType/<type>/dynamic-forms-config
    const std::vector<std::string> s =
        request.segmentsAfter(std::string(AddonServiceRoutes::kFormsServicePath) + "/request-details/project/");
    if (ExtenderRequestRoutes::isBundledFieldDefinitions(s))
        return ExtenderRequestRoutes::bundledFieldDefinitions(site, request);
    if (s.size() != 4 || s[1] != "requestType" || s[3] != "dynamic-forms-config" || !UrlText::isPlainName(s[0])
        || !UrlText::isPlainName(s[2]))
        return addonServiceRoutesMessage("Unknown project or request type.", 404);
    return addonServiceRoutesSample(site, "request-details-forms-config-" + s[0] + "-" + s[2], request, R"({"configuration":{"fields":[]}})");
}

Reply dataFeedCreatePage(const RecordedRequest &)
{
    return Reply::html(std::string("<!DOCTYPE html><html><head><title>Data feed</title>"
                                   "<meta name=\"jwtToken\" content=\"")
                       + AddonServiceRoutes::kDataFeedToken
                       + "\"></head><body><div id=\"nfeed-create\"></div></body></html>");
}

}  // namespace

void AddonServiceRoutes::install(FakeSite &site)
{
    const std::string dataFeed = kDataFeedServicePath;
    const std::string forms = kFormsServicePath;
    site.routePrefix("GET", dataFeed + "/api/items-configurations/portal/", itemsConfiguration);
    site.routePrefix("GET", dataFeed + "/api/items-options/v2/portal/", itemsOptions);
    site.routePrefix("GET", forms + "/dynamic-forms/project/", dynamicForms);
    site.route("GET", forms + "/request-createmeta", requestCreatemeta);
    site.routePrefix("GET", forms + "/translations/servicedesk/", translations);
    site.routePrefix("GET", forms + "/bundled-fields/", bundledFields);
    site.route("GET", forms + "/customer-portal/request-details-right-panel-data", requestDetailsPanelData);
    site.routePrefix("GET", forms + "/request-details/project/", requestDetailsFormsConfig);
    site.route("GET", kDataFeedCreatePage, dataFeedCreatePage);
}

}  // namespace testsite
