/*
 * Suggests labels for a typed text by searching the site's label list for it as one piece,
 * ignoring case. suggest() does the whole job, from session check to JSON answer, and keeps no
 * state between requests. install() registers the server path, while the cloud path gets here
 * through a caller that first asks isCloudSuggestPath().
 */
#include "LabelRoutes.h"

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

Reply labelRoutesError(const std::string &message, int status)
{
    return Reply::json(Json{{"errorMessage", message}}.dump(), status);
}

std::string labelRoutesLower(std::string text)
{
    // Lowers byte by byte, so the length stays the same and a position found in the result also
    // fits the original text. The unsigned char parameter matters because tolower() is undefined
    // for negative values.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Returns a pointer into fields, which must outlive it. Null means the name is absent, unlike a
// present but empty value; of duplicates the first wins.
const std::string *labelRoutesValueOf(const std::vector<std::pair<std::string, std::string>> &fields, const std::string &name)
{
    for (const auto &[key, value] : fields) {
        if (key == name)
            return &value;
    }
    return nullptr;
}

// Empty text is not a number, so "customFieldId=" gets a 400 while leaving the parameter out is
// fine.
bool isNumber(const std::string &text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

// Accepts, for example, "5/requestType/12/labels/suggest". The size test comes first because it
// guards the indexing after it.
bool LabelRoutes::isCloudSuggestPath(const std::vector<std::string> &segments)
{
    return segments.size() == 5 && !segments[0].empty() && segments[1] == "requestType" && !segments[2].empty()
           && segments[3] == "labels" && segments[4] == "suggest";
}

Reply LabelRoutes::suggest(const FakeSite &site, const RecordedRequest &request)
{
    if (!site.hasSession(request))
        return labelRoutesError("Client must be authenticated to access this resource.", 401);
    const auto fields = UrlText::formFields(request.query);
    const std::string *query = labelRoutesValueOf(fields, "query");
    if (!query)
        return labelRoutesError("Send the query.", 400);
    const std::string *field = labelRoutesValueOf(fields, "customFieldId");
    if (field && !isNumber(*field))
        return labelRoutesError("The custom field id is a number.", 400);
    // With exceptions off, missing or malformed data parses to a value that is not an array, and
    // the loop below then runs over nothing.
    const Json all = Json::parse(site.dataFor("picker/labels", request), nullptr, false);
    const std::string needle = labelRoutesLower(*query);
    Json suggestions = Json::array();
    for (const Json &label : all.is_array() ? all : Json::array()) {
        if (!label.is_string())
            continue;
        const std::string text = label.get<std::string>();
        const std::size_t at = labelRoutesLower(text).find(needle);
        if (at == std::string::npos)
            continue;
        // Query "INT" on "Printer" finds "int" at 2 and gives "Pr<b>int</b>er", in the label's own
        // case. An empty needle is found at 0 and would add an empty <b></b>, so the text is used
        // unmarked.
        const std::string html = needle.empty() ? text
                                                : text.substr(0, at) + "<b>" + text.substr(at, needle.size()) + "</b>"
                                                      + text.substr(at + needle.size());
        suggestions.push_back(Json{{"label", text}, {"html", html}});
    }
    return Reply::json(Json{{"suggestions", suggestions}}.dump());
}

void LabelRoutes::install(FakeSite &site)
{
    // The two-parameter signature selects the route() overload that hands the site to the handler.
    site.route("GET", "/servicedesk/customershim/rest/api/1.0/labels/suggest", suggest);
}

}  // namespace testsite
