/*
 * Answers the option and configuration queries of data-feed fields by filtering JSON samples from
 * the site's data folder. An option query passes through a parent filter, then a text filter, and
 * the page is cut last, so paging counts only options that matched. A configuration query collects
 * entries from a shared sample first and from per-field samples second. The handlers keep no state
 * between requests; they depend on the request and the site's data alone.
 */
#include "DataFeedRoutes.h"

#include "FakeSite.h"
#include "UrlText.h"

#include <algorithm>
#include <cctype>

namespace testsite {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char *kOptionsPath = "/rest/nfeed/3.0/nFeed/field/input/options";
constexpr const char *kConfigurationPath = "/rest/nfeed/3.0/nFeed/field/input/configuration";

std::string lowered(std::string text)
{
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // plain char can give for non-ASCII bytes.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The text of an option label without its markup.
std::string plainText(const std::string &html)
{
    // Works character by character, so "<b>Red</b> car" becomes "Red car"; entities such as &amp;
    // stay as written.
    std::string text;
    bool inTag = false;
    for (const char c : html) {
        if (c == '<')
            inTag = true;
        else if (c == '>')
            inTag = false;
        else if (!inTag)
            text += c;
    }
    return text;
}

// Anything but an array gives an empty list, and entries that are not strings are skipped, so
// callers need no type checks of their own.
std::vector<std::string> texts(const Json &value)
{
    std::vector<std::string> out;
    if (value.is_array()) {
        for (const Json &entry : value) {
            if (entry.is_string())
                out.push_back(entry.get<std::string>());
        }
    }
    return out;
}

Reply options(const FakeSite &site, const RecordedRequest &request)
{
    // With exceptions turned off, malformed JSON gives a discarded value, which fails the
    // is_object test and ends in the 400 answer.
    const Json query = Json::parse(request.body, nullptr, false);
    if (!query.is_object() || !query.contains("customFieldId") || !query["customFieldId"].is_string())
        return Reply::json(R"({"message":"An option query with a customFieldId is required."})", 400);
    const std::string field = query["customFieldId"].get<std::string>();
    // The id becomes part of a data file name, so it is looked up only if isPlainName accepts it.
    // Otherwise the sample is an empty object and the reply offers no options.
    const std::string text = UrlText::isPlainName(field) ? site.dataFor("datafeed/options-" + field, request) : "";
    const Json sample = text.empty() ? Json::object() : Json::parse(text, nullptr, false);

    // The pop-ups nest the values under the field's own id.
    Json formData = query.value("formData", Json::object());
    // The assignment takes its argument by value, so the nested object is copied before the outer
    // one that holds it is replaced.
    if (formData.is_object() && formData.contains(field) && formData[field].is_object())
        formData = formData[field];
    // Reads formData by reference after the unnesting above, so parent ids are looked up at the
    // inner level when there is one.
    const auto valuesOf = [&formData](const std::string &parent) {
        return formData.is_object() && formData.contains(parent) ? texts(formData[parent]) : std::vector<std::string>();
    };
    const std::string typed = lowered(query.value("userInput", std::string()));

    std::vector<Json> matching;
    // A read-only field's display may follow its parents: the first option offered brings its own.
    Json display;
    if (sample.is_object() && sample.contains("options") && sample["options"].is_array()) {
        // Each option is taken as a copy because members are erased from it below, and the sample
        // is const.
        for (Json option : sample["options"]) {
            if (!DataFeedRoutes::offered(option, valuesOf))
                continue;
            const std::vector<std::string> values = texts(option.value("values", Json::array()));
            // Only the first text counts: typing "re" keeps an option labelled "<b>Red</b>", while
            // an option without texts drops out as soon as something is typed.
            if (!typed.empty() && (values.empty() || lowered(plainText(values.front())).find(typed) == std::string::npos))
                continue;
            // Taken before the page is cut, so it stays the same whichever page is asked for.
            if (display.is_null() && option.contains("readonlyDisplay"))
                display = option["readonlyDisplay"];
            option.erase("parents");
            option.erase("readonlyDisplay");
            matching.push_back(option);
        }
    }
    // A start past the end is pulled back to the number of matches, which gives an empty page.
    // Negative or non-numeric values are not unsigned numbers and count as 0.
    const size_t start = query.contains("startIndex") && query["startIndex"].is_number_unsigned()
                             ? std::min<size_t>(query["startIndex"].get<size_t>(), matching.size())
                             : 0;
    const size_t length = query.contains("length") && query["length"].is_number_unsigned()
                              ? query["length"].get<size_t>()
                              : matching.size();
    // With 25 matches, start 10 and length 10 end at 20 and hasNext is true; start 20 ends at 25
    // and hasNext is false.
    const size_t end = std::min(matching.size(), start + length);

    Json reply = Json::object();
    reply["options"] = Json::array();
    for (size_t i = start; i < end; ++i)
        reply["options"].push_back(matching[i]);
    reply["hasNext"] = end < matching.size();
    for (const char *key : {"selectedOptions", "columnNames", "readonlyDisplay"}) {
        if (sample.is_object() && sample.contains(key))
            reply[key] = sample[key];
    }
    // Must come after the copying loop, so that the option's display wins over the sample's
    // general one.
    if (!display.is_null())
        reply["readonlyDisplay"] = display;
    return Reply::json(reply.dump());
}

Reply configuration(const FakeSite &site, const RecordedRequest &request)
{
    // An absent file reads as empty text, which parses to a discarded value; the shared entries
    // are then skipped and only the per-field files count.
    const Json sample = Json::parse(site.dataFor("datafeed/configuration", request), nullptr, false);
    std::vector<std::string> asked;
    for (const auto &[name, value] : UrlText::formFields(request.query)) {
        if (name == "fieldId")
            asked.push_back(value);
    }
    Json entries = Json::array();
    std::vector<std::string> found;
    if (sample.is_array()) {
        for (const Json &entry : sample) {
            const std::string id = entry.value("customFieldId", std::string());
            if (std::find(asked.begin(), asked.end(), id) != asked.end()) {
                entries.push_back(entry);
                // Remembered so that the second loop does not add the same field again from its
                // own file.
                found.push_back(id);
            }
        }
    }
    // A field of a demo form of its own may bring its entry in a file of its own.
    for (const std::string &id : asked) {
        if (std::find(found.begin(), found.end(), id) != found.end() || !UrlText::isPlainName(id))
            continue;
        const Json entry = Json::parse(site.dataFor("datafeed/configuration-" + id, request), nullptr, false);
        if (entry.is_object())
            entries.push_back(entry);
    }
    return Reply::json(entries.dump());
}

}  // namespace

bool DataFeedRoutes::offered(const Json &option,
                             const std::function<std::vector<std::string>(const std::string &)> &valuesOf)
{
    if (!option.is_object() || !option.contains("parents") || !option["parents"].is_object())
        return true;
    for (const auto &[parent, belongsTo] : option["parents"].items()) {
        const std::vector<std::string> held = valuesOf(parent);
        const std::vector<std::string> wanted = texts(belongsTo);
        // A parent without held values matches nothing, so its options stay hidden. For parents
        // {"a": ["1", "2"], "b": ["3"]}, holding "2" for a is not enough until b holds "3".
        const bool any = std::any_of(held.begin(), held.end(), [&wanted](const std::string &value) {
            return std::find(wanted.begin(), wanted.end(), value) != wanted.end();
        });
        if (!any)
            return false;
    }
    return true;
}

void DataFeedRoutes::install(FakeSite &site)
{
    site.route("POST", kOptionsPath, options);
    site.route("GET", kConfigurationPath, configuration);
}

}  // namespace testsite
