#include "RequestCreateRoutes.h"

#include "AttachmentUploadRoutes.h"
#include "CreatedRequests.h"
#include "FakeSite.h"
#include "ServedForms.h"
#include "UrlText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace testsite {

namespace {

using Json = nlohmann::ordered_json;

const std::string kPortalPrefix = "/servicedesk/customer/portal/";
const std::string kRequestCreateRoutesServiceDeskPrefix = "/rest/servicedeskapi/servicedesk/";

Reply requestCreateRoutesError(const std::string &message, int status)
{
    Json body = Json::object();
    body["errorMessage"] = message;
    return Reply::json(body.dump(), status);
}

std::string requestCreateRoutesTextOf(const Json &object, const char *key)
{
    return object.is_object() && object.contains(key) && object[key].is_string() ? object[key].get<std::string>()
                                                                                 : std::string();
}

// The values a creation carried, by field id, each as the texts it holds: a web form's
// repeated parameters, or a REST value's texts (an option's "id", a list's elements).
using SentValues = std::map<std::string, std::vector<std::string>>;

void textsOf(const Json &value, std::vector<std::string> &out)
{
    if (value.is_string()) {
        out.push_back(value.get<std::string>());
    } else if (value.is_number()) {
        out.push_back(value.dump());
    } else if (value.is_array()) {
        for (const Json &element : value)
            textsOf(element, out);
    } else if (value.is_object()) {
        for (const char *key : {"id", "value", "key", "accountId", "name"})
            if (value.contains(key) && (value[key].is_string() || value[key].is_number())) {
                textsOf(value[key], out);
                return;
            }
    }
}

bool filled(const SentValues &sent, const std::string &fieldId)
{
    const auto found = sent.find(fieldId);
    if (found == sent.end())
        return false;
    return std::any_of(found->second.begin(), found->second.end(), [](const std::string &t) { return !t.empty(); });
}

// The request type's form as the portal offers it (its fields with their "required" flags):
// what it last showed of it over its sample, which still names the request type where a
// form shown without its name leaves it out.
Json formOf(const FakeSite &site, const std::string &requestType)
{
    std::string text = UrlText::isPlainName(requestType) ? site.data("models/reqCreate-" + requestType) : std::string();
    if (text.empty())
        text = site.data("models/reqCreate");
    Json form = Json::parse(text, nullptr, false);
    if (!form.is_object())
        form = Json::object();
    const Json served = ServedForms::find(site, requestType);
    if (served.is_object())
        for (const auto &[key, value] : served.items())
            form[key] = value;
    return form;
}

// The form's shown fields that must carry a value and do not, as {"field", "errorMessage"}.
// The attachment field is judged only where its files travel with the creation.
Json missingFields(const Json &form, const SentValues &sent, bool filesTravel)
{
    Json missing = Json::array();
    if (!form.contains("fields") || !form["fields"].is_array())
        return missing;
    for (const Json &field : form["fields"]) {
        if (!field.is_object() || field.value("required", false) != true || field.value("displayed", true) == false)
            continue;
        const std::string id = requestCreateRoutesTextOf(field, "fieldId");
        const bool attachment = requestCreateRoutesTextOf(field, "fieldType") == "attachment";
        if (id.empty() || (attachment && !filesTravel) || filled(sent, attachment ? "filetoconvert" : id))
            continue;
        const std::string label = requestCreateRoutesTextOf(field, "label").empty() ? id : requestCreateRoutesTextOf(field, "label");
        missing.push_back(Json{{"field", id}, {"errorMessage", label + " is required."}});
    }
    return missing;
}

// What the request's page shows of a value: an option's label where the field offers one.
Json shownValue(const Json &field, const std::vector<std::string> &texts)
{
    Json shown = Json::array();
    for (const std::string &text : texts) {
        std::string label = text;
        if (field.contains("values") && field["values"].is_array())
            for (const Json &option : field["values"])
                if (requestCreateRoutesTextOf(option, "value") == text)
                    label = requestCreateRoutesTextOf(option, "label");
        shown.push_back(label);
    }
    if (requestCreateRoutesTextOf(field, "fieldType") == "description" || requestCreateRoutesTextOf(field, "fieldType") == "textarea") {
        std::string raw = texts.empty() ? std::string() : texts.front();
        std::string html;
        for (char c : raw)
            html += c == '<' ? std::string("&lt;") : c == '>' ? std::string("&gt;") : c == '&' ? std::string("&amp;") : std::string(1, c);
        return Json{{"html", "<p>" + html + "</p>"}, {"rawValue", raw}};
    }
    return shown.size() == 1 ? shown[0] : shown;
}

// The request list's row of a request the signed-in customer raised on a portal (its desk
// has the portal's id on this site), with what its page shows: the request type, when it was
// raised and the values it was raised with.
void remember(const FakeSite &site, const std::string &key, const std::string &portal, const Json &form,
              const SentValues &sent)
{
    const Json portals = Json::parse(site.data("models/portals"), nullptr, false);
    std::string portalName;
    if (portals.is_array())
        for (const Json &p : portals)
            if (requestCreateRoutesTextOf(p, "id") == portal)
                portalName = requestCreateRoutesTextOf(p, "name");
    const auto summary = sent.find("summary");
    Json row = Json::object();
    row["key"] = key;
    row["summary"] = summary == sent.end() || summary->second.empty() ? std::string() : summary->second.front();
    row["reporterDisplayName"] = requestCreateRoutesTextOf(Json::parse(site.data("models/user"), nullptr, false), "displayName");
    row["status"] = "Waiting for support";
    row["portalName"] = portalName;
    row["portalBaseUrl"] = kPortalPrefix + portal;
    row["requestTypeId"] = requestCreateRoutesTextOf(form, "id");
    row["requestTypeName"] = requestCreateRoutesTextOf(form, "name");
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[64];
    std::strftime(date, sizeof date, "%d/%b/%y %I:%M %p", &local);
    row["friendlyDate"] = date;
    Json fields = Json::array();
    if (form.contains("fields") && form["fields"].is_array())
        for (const Json &field : form["fields"]) {
            const std::string id = requestCreateRoutesTextOf(field, "fieldId");
            if (id.empty() || id == "summary" || requestCreateRoutesTextOf(field, "fieldType") == "attachment" || !filled(sent, id))
                continue;
            fields.push_back(Json{{"id", id}, {"label", requestCreateRoutesTextOf(field, "label")}, {"value", shownValue(field, sent.at(id))}});
        }
    row["fields"] = fields;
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
        return requestCreateRoutesError("No such page.", 404);
    if (!site.hasSession(request))
        return formPage("Log in");
    SentValues sent;
    for (const auto &[name, value] : UrlText::formFields(request.body))
        sent[name].push_back(value);
    const auto token = sent.find("atl_token");
    if (token == sent.end() || token->second.empty() || token->second.front() != RequestCreateRoutes::kXsrfToken)
        return formPage("XSRF Security Token Missing");
    const Json form = formOf(site, segments[2]);
    const Json missing = missingFields(form, sent, true);
    if (!missing.empty())
        return formPage(missing[0]["errorMessage"].get<std::string>());
    remember(site, RequestCreateRoutes::kWebFormKey, segments[0], form, sent);
    const auto files = sent.find("filetoconvert");
    AttachmentUploadRoutes::attachIds(site, RequestCreateRoutes::kWebFormKey,
                                      files == sent.end() ? std::vector<std::string>() : files->second);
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
        return requestCreateRoutesError("Name the service desk and the request type.", 400);
    if (!body.contains("requestFieldValues") || !body["requestFieldValues"].is_object())
        return requestCreateRoutesError("The request needs its field values.", 400);
    SentValues sent;
    for (const auto &[id, value] : body["requestFieldValues"].items())
        textsOf(value, sent[id]);
    const Json form = formOf(site, body["requestTypeId"].get<std::string>());
    // Files are attached after the creation on older servers: the body need not carry them.
    const Json missing = missingFields(form, sent, false);
    if (!missing.empty()) {
        Json refusal = Json::object();
        refusal["errorMessage"] = "Your request could not be created. Please check the fields have been correctly filled in.";
        refusal["errors"] = missing;
        return Reply::json(refusal.dump(), 400);
    }
    remember(site, RequestCreateRoutes::kRestKey, body["serviceDeskId"].get<std::string>(), form, sent);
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
        return requestCreateRoutesError("Name the request and its fields.", 400);
    Reply reply = Reply::empty(200);
    return reply;
}

// GET /rest/servicedeskapi/servicedesk/<desk>/requesttype/<type>/field.
Reply requestTypeFields(const FakeSite &site, const RecordedRequest &request)
{
    const std::vector<std::string> segments = request.segmentsAfter(kRequestCreateRoutesServiceDeskPrefix);
    if (segments.size() != 4 || segments[1] != "requesttype" || segments[3] != "field")
        return requestCreateRoutesError("No such resource.", 404);
    std::string text = site.dataFor("requesttype/fields-" + segments[2], request);
    if (text.empty())
        text = site.dataFor("requesttype/fields", request);
    return text.empty() ? requestCreateRoutesError("The request type does not exist.", 404) : Reply::json(text);
}

}  // namespace

void RequestCreateRoutes::install(FakeSite &site)
{
    CreatedRequests::reset(site);
    ServedForms::install(site);
    site.routePrefix("POST", kPortalPrefix, webCreate);
    site.route("POST", "/rest/servicedeskapi/request", restCreate);
    site.route("POST", "/rest/jsdutils/1.0/issue/edit", edit);
    site.routePrefix("GET", kRequestCreateRoutesServiceDeskPrefix, requestTypeFields);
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
