/*
 * Serves saved request details and bundle definitions from the site's data folder to callers that
 * present a JWT header. Both handlers check the authorization first, then the shape of the path,
 * and only then read data, so a caller without a token gets 401 even for an unknown issue. Path
 * segments select the data file, and for an issue the query picks which members are returned.
 */
#include "ExtenderRequestRoutes.h"

#include "AddonServiceRoutes.h"
#include "FakeSite.h"
#include "UrlText.h"

#include <nlohmann/json.hpp>

#include <sstream>

namespace testsite {

namespace {

using Json = nlohmann::ordered_json;

Reply extenderRequestRoutesMessage(const std::string &text, int status)
{
    Json body = Json::object();
    body["message"] = text;
    return Reply::json(body.dump(), status);
}

bool extenderRequestRoutesAuthorised(const RecordedRequest &request)
{
    const std::string authorization = request.header("authorization");
    // "JWT " is four characters long, so "JWT x" passes and the bare scheme does not; the token's
    // content is not examined.
    return authorization.rfind("JWT ", 0) == 0 && authorization.size() > 4;
}

std::vector<std::string> commaList(const std::string &text)
{
    std::vector<std::string> names;
    std::stringstream in(text);
    // Empty pieces are dropped, so "a,,b" gives a and b, and an empty text gives no names and
    // therefore no members.
    for (std::string name; std::getline(in, name, ',');)
        if (!name.empty())
            names.push_back(name);
    return names;
}

// The members of saved that names lists, in the order asked.
Json picked(const Json &saved, const std::vector<std::string> &names)
{
    Json out = Json::object();
    if (!saved.is_object())
        return out;
    // Names that were not saved are left out of the answer instead of appearing as null.
    for (const std::string &name : names)
        if (saved.contains(name))
            out[name] = saved[name];
    return out;
}

Reply requestIssue(const FakeSite &site, const RecordedRequest &request)
{
    if (!extenderRequestRoutesAuthorised(request))
        return extenderRequestRoutesMessage("A JWT authorization is required.", 401);
    const std::vector<std::string> s =
        request.segmentsAfter(std::string(AddonServiceRoutes::kFormsServicePath) + "/request-details/issue/");
    if (s.size() != 1 || !UrlText::isPlainName(s[0]))
        return extenderRequestRoutesMessage("Unknown issue.", 404);
    // An absent file yields empty text, which parses to a discarded value and so ends in the same
    // 404 as an unknown path.
    const Json saved = Json::parse(site.dataFor("addon/request-details-issue-" + s[0], request), nullptr, false);
    if (!saved.is_object())
        return extenderRequestRoutesMessage("Unknown issue.", 404);
    Json reply = Json::object();
    reply["id"] = s[0];
    reply["fields"] = picked(saved.value("fields", Json::object()), commaList(request.queryValue("fields")));
    reply["properties"] = picked(saved.value("properties", Json::object()), commaList(request.queryValue("properties")));
    return Reply::json(reply.dump());
}

}  // namespace

bool ExtenderRequestRoutes::isBundledFieldDefinitions(const std::vector<std::string> &segmentsAfterProject)
{
    const std::vector<std::string> &s = segmentsAfterProject;
    // The size test comes first and keeps the indexes in range. Segments such as DEMO, issueType,
    // 10001, bundled-fields match; positions 0 and 2 are left for the caller to check.
    return s.size() == 4 && s[1] == "issueType" && s[3] == "bundled-fields";
}

Reply ExtenderRequestRoutes::bundledFieldDefinitions(const FakeSite &site, const RecordedRequest &request)
{
    if (!extenderRequestRoutesAuthorised(request))
        return extenderRequestRoutesMessage("A JWT authorization is required.", 401);
    const std::vector<std::string> s =
        request.segmentsAfter(std::string(AddonServiceRoutes::kFormsServicePath) + "/request-details/project/");
    // The shape is tested again before s[0] and s[2] are read, so this method does not rely on its
    // caller having done so.
    if (!isBundledFieldDefinitions(s) || !UrlText::isPlainName(s[0]) || !UrlText::isPlainName(s[2]))
        return extenderRequestRoutesMessage("Unknown project or issue type.", 404);
    const std::string text = site.dataFor("addon/request-details-bundled-fields-" + s[0] + "-" + s[2], request);
    // The file's text is passed on without being parsed.
    return Reply::json(text.empty() ? "[]" : text);
}

void ExtenderRequestRoutes::install(FakeSite &site)
{
    site.routePrefix("GET", std::string(AddonServiceRoutes::kFormsServicePath) + "/request-details/issue/", requestIssue);
}

}  // namespace testsite
