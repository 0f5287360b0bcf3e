/*
 * Answers the searches behind user and object pickers from two lists in the site's data folder. A
 * handler for a prefix first splits the raw path into decoded segments and refuses an unknown
 * shape with 404; then come the session check (401) and the check of the parameters or body (400),
 * and only after these is a list read. Users and objects are matched by the same word search, but
 * the answers differ in shape from one endpoint to the next. Nothing is kept between requests, so
 * the handlers share only the site they are given.
 */
#include "PickerRoutes.h"

#include "FakeSite.h"
#include "LabelRoutes.h"
#include "UrlText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

namespace testsite {

namespace {

using Json = nlohmann::ordered_json;

const std::string kCloudPortalPrefix = "/rest/servicedesk/1/customer/portal/";
const std::string kAutocompletePrefix = "/rest/servicedesk/cmdb/1/customer/portal/";
// This prefix also covers kInsightDefaultPrefix. The two are registered for different methods,
// POST here and GET there, so neither takes the other's requests.
const std::string kInsightServiceDeskPrefix = "/rest/insight_servicedesk/1.0/";
const std::string kInsightDefaultPrefix = "/rest/insight_servicedesk/1.0/servicedesk/";
const std::string kInsightObjectsPrefix = "/rest/insight/1.0/servicedesk/";

Reply pickerRoutesError(const std::string &message, int status)
{
    return Reply::json(Json{{"errorMessage", message}}.dump(), status);
}

Reply pickerRoutesUnauthenticated() { return pickerRoutesError("Client must be authenticated to access this resource.", 401); }

std::string pickerRoutesLower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Gives "" for a non-object, a missing key or a value that is not text. contains() has to come
// before the [] because a const object must not be indexed with a key it lacks.
std::string pickerRoutesTextOf(const Json &object, const char *key)
{
    return object.is_object() && object.contains(key) && object[key].is_string() ? object[key].get<std::string>()
                                                                                 : std::string();
}

// Each word of the query must occur somewhere in the name, in whatever order and case: "smi AD"
// matches "Ada Smith". A query that is empty or only spaces has no words and matches everything.
bool pickerRoutesMatches(const std::string &name, const std::string &query)
{
    std::istringstream words(query);
    std::string word;
    const std::string haystack = pickerRoutesLower(name);
    while (words >> word) {
        if (haystack.find(pickerRoutesLower(word)) == std::string::npos)
            return false;
    }
    return true;
}

// Keep the result in a variable while using pickerRoutesValueOf(), which returns pointers into it.
std::vector<std::pair<std::string, std::string>> queryOf(const RecordedRequest &request)
{
    return UrlText::formFields(request.query);
}

// Null means the parameter is absent, which callers treat differently from an empty value. When a
// name is repeated, the first one counts.
const std::string *pickerRoutesValueOf(const std::vector<std::pair<std::string, std::string>> &fields, const std::string &name)
{
    for (const auto &[key, value] : fields) {
        if (key == name)
            return &value;
    }
    return nullptr;
}

// The decoded segments of a path after prefix; a segment may hold an encoded "/".
std::vector<std::string> segmentsAfter(const std::string &path, const std::string &prefix)
{
    // An empty result stands for a path that does not start with prefix, and the callers' size
    // checks turn it into a 404.
    std::vector<std::string> segments;
    if (path.compare(0, prefix.size(), prefix) != 0)
        return segments;
    std::istringstream rest(path.substr(prefix.size()));
    std::string segment;
    // Splitting before decoding keeps "a%2Fb/user-search" as two segments, "a/b" and
    // "user-search". A doubled slash leaves an empty segment, which is why callers test for empty
    // ones; a single trailing slash adds none.
    while (std::getline(rest, segment, '/'))
        segments.push_back(UrlText::percentDecode(segment, false));
    return segments;
}

// Missing or malformed data, or JSON that is not an array, gives an empty list, so a search then
// finds nothing rather than failing.
Json pickerRoutesListOf(const FakeSite &site, const std::string &name, const RecordedRequest &request)
{
    const Json all = Json::parse(site.dataFor(name, request), nullptr, false);
    return all.is_array() ? all : Json::array();
}

// Needs a JSON object, since value() throws on other types. The id stays a number here, whereas
// autocompleteResult() writes it as text.
Json insightObject(const Json &object)
{
    return Json{{"id", object.value("id", 0)},
                {"objectKey", pickerRoutesTextOf(object, "objectKey")},
                {"name", pickerRoutesTextOf(object, "name")},
                {"avatar", object.value("avatar", Json::object())}};
}

// "A-1,A-2" gives two keys and "" gives none. Spaces are kept, so "A-1, A-2" has " A-2" as its
// second key.
std::vector<std::string> keysOf(const std::string &joined)
{
    std::vector<std::string> keys;
    std::istringstream in(joined);
    std::string key;
    while (std::getline(in, key, ','))
        keys.push_back(key);
    return keys;
}

// One shared key is enough. An object without "parentKeys", or an empty parents list, gives false.
bool referencedBy(const Json &object, const std::vector<std::string> &parents)
{
    const Json own = object.value("parentKeys", Json::array());
    return std::any_of(own.begin(), own.end(), [&](const Json &key) {
        return key.is_string() && std::find(parents.begin(), parents.end(), key.get<std::string>()) != parents.end();
    });
}

// The objects a query finds, under parent keys when some are given.
Json insightObjects(const FakeSite &site, const RecordedRequest &request, const std::string &query,
                    const std::string *parentKeys)
{
    // A null parentKeys means no filter, while an empty text means a filter that no object passes.
    // The loop therefore tests the pointer and not whether parents is empty.
    const std::vector<std::string> parents = parentKeys ? keysOf(*parentKeys) : std::vector<std::string>();
    Json found = Json::array();
    for (const Json &object : pickerRoutesListOf(site, "picker/objects", request)) {
        if (parentKeys && !referencedBy(object, parents))
            continue;
        if (pickerRoutesMatches(pickerRoutesTextOf(object, "name"), query))
            found.push_back(insightObject(object));
    }
    return found;
}

// The field must be named but does not narrow the result; a missing query lists all users.
Reply userSearch(const FakeSite &site, const RecordedRequest &request)
{
    if (!site.hasSession(request))
        return pickerRoutesUnauthenticated();
    const auto fields = queryOf(request);
    const std::string *field = pickerRoutesValueOf(fields, "fieldName");
    if (!field || field->empty())
        return pickerRoutesError("The user search needs the field it searches for.", 400);
    const std::string *query = pickerRoutesValueOf(fields, "query");
    Json found = Json::array();
    for (const Json &user : pickerRoutesListOf(site, "picker/users", request)) {
        // Both names are joined with a space, so one query word may match the display name and
        // another the login name. Matching users are returned as they stand in the data.
        if (pickerRoutesMatches(pickerRoutesTextOf(user, "displayName") + " " + pickerRoutesTextOf(user, "name"), query ? *query : std::string()))
            found.push_back(user);
    }
    return Reply::json(found.dump());
}

Reply cloudUserSearch(const FakeSite &site, const RecordedRequest &request)
{
    // Uses the raw path because segmentsAfter() does the decoding itself, after the split.
    const std::vector<std::string> segments = segmentsAfter(request.path, kCloudPortalPrefix);
    // The labels field's suggestions share the prefix.
    if (LabelRoutes::isCloudSuggestPath(segments))
        return LabelRoutes::suggest(site, request);
    if (segments.size() != 2 || segments[0].empty() || segments[1] != "user-search")
        return pickerRoutesError("No such resource.", 404);
    return userSearch(site, request);
}

// The id is turned into text, so 7 becomes "7". Missing avatar and attributes become an empty
// object and an empty array, which keeps the four members present.
Json autocompleteResult(const Json &object)
{
    return Json{{"id", std::to_string(object.value("id", 0))},
                {"label", pickerRoutesTextOf(object, "label")},
                {"avatar", object.value("avatar", Json::object())},
                {"attributes", object.value("attributes", Json::array())}};
}

// POST .../portal/<portal>/request/<type>/field/<field>/autocomplete.
Reply autocomplete(const FakeSite &site, const RecordedRequest &request)
{
    const std::vector<std::string> segments = segmentsAfter(request.path, kAutocompletePrefix);
    // A path such as "3/request/25/field/f1/autocomplete" has the six segments wanted. The size is
    // tested first so that the indexing stays in range.
    if (segments.size() != 6 || segments[1] != "request" || segments[3] != "field" || segments[5] != "autocomplete"
        || segments[0].empty() || segments[2].empty() || segments[4].empty())
        return pickerRoutesError("No such resource.", 404);
    if (!site.hasSession(request))
        return pickerRoutesUnauthenticated();
    const Json body = Json::parse(request.body, nullptr, false);
    // A body that is not valid JSON fails is_object() and ends here too. fieldValueMap must be
    // present but may be null, and its contents do not affect the search; an empty query is
    // accepted and finds every object.
    if (!body.is_object() || !body.contains("query") || !body["query"].is_string() || !body.contains("fieldValueMap")
        || !(body["fieldValueMap"].is_object() || body["fieldValueMap"].is_null()))
        return pickerRoutesError("Send the field values and the query.", 400);
    Json results = Json::array();
    for (const Json &object : pickerRoutesListOf(site, "picker/objects", request)) {
        if (pickerRoutesMatches(pickerRoutesTextOf(object, "label") + " " + pickerRoutesTextOf(object, "name"), body["query"].get<std::string>()))
            results.push_back(autocompleteResult(object));
    }
    return Reply::json(Json{{"results", results}}.dump());
}

// GET .../servicedesk/<field>/<type>/defaultValue.
Reply defaultValue(const FakeSite &site, const RecordedRequest &request)
{
    const std::vector<std::string> segments = segmentsAfter(request.path, kInsightDefaultPrefix);
    if (segments.size() != 3 || segments[2] != "defaultValue" || segments[0].empty() || segments[1].empty())
        return pickerRoutesError("No such resource.", 404);
    if (!site.hasSession(request))
        return pickerRoutesUnauthenticated();
    Json found = Json::array();
    for (const Json &object : pickerRoutesListOf(site, "picker/objects", request)) {
        const Json fields = object.value("defaultFor", Json::array());
        // Compares JSON values, so the field from the path equals only a text entry: "10" matches
        // "10" in defaultFor but not the number 10. The type segment has no part in the choice.
        // Without a match the answer is an empty array, not a 404.
        if (std::find(fields.begin(), fields.end(), Json(segments[0])) != fields.end())
            found.push_back(insightObject(object));
    }
    return Reply::json(found.dump());
}

// POST .../1.0/<resource path>/<type>/objects.
Reply serviceDeskSearch(const FakeSite &site, const RecordedRequest &request)
{
    const std::vector<std::string> segments = segmentsAfter(request.path, kInsightServiceDeskPrefix);
    // The resource path may span several segments, so the type and "objects" are checked from the
    // end: "a/b/12/objects" passes with type "12". At least three segments are required, which
    // also keeps size() - 2 in range.
    if (segments.size() < 3 || segments.back() != "objects" || segments[segments.size() - 2].empty())
        return pickerRoutesError("No such resource.", 404);
    if (!site.hasSession(request))
        return pickerRoutesUnauthenticated();
    const Json body = Json::parse(request.body, nullptr, false);
    if (!body.is_object() || pickerRoutesTextOf(body, "currentProject").empty() || pickerRoutesTextOf(body, "customFieldId").empty())
        return pickerRoutesError("Name the project and the field.", 400);
    const std::string parentKeys = pickerRoutesTextOf(body, "parentKeys");
    // The presence of parentKeys in the body switches the filter on, whatever its value. An empty
    // or non-text value therefore finds nothing, while leaving it out searches all objects.
    const Json objects =
        insightObjects(site, request, pickerRoutesTextOf(body, "query"), body.contains("parentKeys") ? &parentKeys : nullptr);
    return Reply::json(Json{{"objects", objects}}.dump());
}

// GET .../servicedesk/<type>/objects or /referencedobjects.
Reply objectSearch(const FakeSite &site, const RecordedRequest &request)
{
    const std::vector<std::string> segments = segmentsAfter(request.path, kInsightObjectsPrefix);
    if (segments.size() != 2 || segments[0].empty()
        || (segments[1] != "objects" && segments[1] != "referencedobjects"))
        return pickerRoutesError("No such resource.", 404);
    if (!site.hasSession(request))
        return pickerRoutesUnauthenticated();
    const auto fields = queryOf(request);
    const std::string *field = pickerRoutesValueOf(fields, "customFieldId");
    if (!field || field->empty())
        return pickerRoutesError("Name the field.", 400);
    const std::string *query = pickerRoutesValueOf(fields, "query");
    const std::string *given = pickerRoutesValueOf(fields, "parentKeys");
    // Declared here so that the pointers and references taken to it below stay valid through the
    // search.
    const std::string none;
    // "objects" ignores parentKeys even when it is sent. "referencedobjects" without it points at
    // the empty text, which keeps the filter on and gives an empty array instead of the full list.
    const std::string *parentKeys = segments[1] == "referencedobjects" ? (given ? given : &none) : nullptr;
    // Sends the bare array, unlike serviceDeskSearch(), which wraps the same objects in
    // {"objects": ...}.
    return Reply::json(insightObjects(site, request, query ? *query : none, parentKeys).dump());
}

}  // namespace

void PickerRoutes::install(FakeSite &site)
{
    // One handler serves both exact paths below, and cloudUserSearch() calls it for the portal
    // path. The server and cloud paths are registered together, whichever kind of site this is.
    const auto users = userSearch;
    site.route("GET", "/servicedesk/customershim/rest/servicedesk/1/user-search", users);
    site.route("GET", "/rest/servicedesk/1/customer/user-search", users);
    site.routePrefix("GET", kCloudPortalPrefix, cloudUserSearch);
    site.routePrefix("POST", kAutocompletePrefix, autocomplete);
    site.routePrefix("GET", kInsightDefaultPrefix, defaultValue);
    site.routePrefix("POST", kInsightServiceDeskPrefix, serviceDeskSearch);
    site.routePrefix("GET", kInsightObjectsPrefix, objectSearch);
}

}  // namespace testsite
