#include "SearchRoutes.h"

#include "FakeSite.h"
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

const std::string kOpen = "@@@hl@@@";
const std::string kClose = "@@@endhl@@@";

std::string searchRoutesLower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string searchRoutesTextOf(const Json &object, const char *key)
{
    return object.is_object() && object.contains(key) && object[key].is_string() ? object[key].get<std::string>()
                                                                                 : std::string();
}

int numberValue(const RecordedRequest &request, const std::string &name, int fallback)
{
    const std::string text = request.queryValue(name);
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); })
        || text.size() > 6)
        return fallback;
    return std::stoi(text);
}

std::vector<std::string> wordsOf(const std::string &query)
{
    std::vector<std::string> words;
    std::istringstream in(query);
    std::string word;
    while (in >> word)
        words.push_back(searchRoutesLower(word));
    return words;
}

bool searchRoutesMatches(const std::string &haystack, const std::vector<std::string> &words)
{
    const std::string lowered = searchRoutesLower(haystack);
    return std::all_of(words.begin(), words.end(),
                       [&](const std::string &w) { return lowered.find(w) != std::string::npos; });
}

// Every occurrence of every word, marked.
std::string highlighted(const std::string &text, const std::vector<std::string> &words)
{
    std::vector<bool> marked(text.size(), false);
    const std::string lowered = searchRoutesLower(text);
    for (const std::string &w : words)
        for (size_t at = lowered.find(w); at != std::string::npos; at = lowered.find(w, at + w.size()))
            std::fill(marked.begin() + long(at), marked.begin() + long(at + w.size()), true);
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (marked[i] && (i == 0 || !marked[i - 1]))
            out += kOpen;
        out += text[i];
        if (marked[i] && (i + 1 == text.size() || !marked[i + 1]))
            out += kClose;
    }
    return out;
}

Json searchRoutesListOf(const FakeSite &site, const std::string &name, const RecordedRequest &request)
{
    const Json all = Json::parse(site.dataFor(name, request), nullptr, false);
    return all.is_array() ? all : Json::array();
}

Reply searchRoutesUnauthenticated()
{
    return Reply::json(R"({"errorMessage":"Client must be authenticated to access this resource."})", 401);
}

std::vector<Json> matchingArticles(const FakeSite &site, const RecordedRequest &request, const std::vector<std::string> &words)
{
    std::vector<Json> kept;
    for (const Json &article : searchRoutesListOf(site, "search/articles", request))
        if (searchRoutesMatches(searchRoutesTextOf(article, "title") + " " + searchRoutesTextOf(article, "body"), words))
            kept.push_back(article);
    return kept;
}

Reply serverArticles(const FakeSite &site, const RecordedRequest &request)
{
    if (!site.hasSession(request))
        return searchRoutesUnauthenticated();
    const std::vector<std::string> words = wordsOf(request.queryValue("query"));
    const std::vector<Json> kept = matchingArticles(site, request, words);
    const int perPage = std::max(1, numberValue(request, "resultsPerPage", 20));
    const int page = std::max(1, numberValue(request, "pageNumber", 1));
    Json results = Json::array();
    for (size_t i = size_t(page - 1) * size_t(perPage); i < kept.size() && i < size_t(page) * size_t(perPage); ++i) {
        const Json &article = kept[i];
        Json entry = Json::object();
        entry["id"] = article.value("id", 0);
        entry["title"] = highlighted(searchRoutesTextOf(article, "title"), words);
        entry["bodyTextHighlights"] = highlighted(searchRoutesTextOf(article, "body"), words);
        entry["portalName"] = searchRoutesTextOf(article, "portalName");
        entry["portalId"] = article.value("portalId", 0);
        results.push_back(entry);
    }
    Json answer = Json::object();
    answer["total"] = kept.size();
    answer["results"] = results;
    return Reply::json(answer.dump());
}

Reply cloudArticles(const FakeSite &site, const RecordedRequest &request)
{
    if (!site.hasSession(request))
        return searchRoutesUnauthenticated();
    const std::vector<std::string> words = wordsOf(request.queryValue("query"));
    const std::vector<Json> kept = matchingArticles(site, request, words);
    const int limit = std::max(1, numberValue(request, "limit", 50));
    const int start = std::max(0, numberValue(request, "start", 0));
    Json values = Json::array();
    for (size_t i = size_t(start); i < kept.size() && i < size_t(start) + size_t(limit); ++i) {
        const Json &article = kept[i];
        const std::string pageId = std::to_string(article.value("id", 0));
        Json entry = Json::object();
        entry["title"] = highlighted(searchRoutesTextOf(article, "title"), words);
        entry["excerpt"] = searchRoutesTextOf(article, "body");
        entry["source"] = Json{{"type", "confluence"}, {"pageId", pageId}, {"spaceKey", "KB"}};
        entry["content"] = Json{{"iframeSrc", site.baseUrlOf(request) + "/wiki/spaces/KB/pages/" + pageId}};
        values.push_back(entry);
    }
    Json answer = Json::object();
    answer["start"] = start;
    answer["limit"] = limit;
    answer["size"] = values.size();
    answer["isLastPage"] = size_t(start) + size_t(limit) >= kept.size();
    answer["values"] = values;
    return Reply::json(answer.dump());
}

Reply requestTypes(const FakeSite &site, const RecordedRequest &request)
{
    if (!site.hasSession(request))
        return searchRoutesUnauthenticated();
    const std::vector<std::string> words = wordsOf(request.queryValue("query"));
    const int limit = std::max(1, numberValue(request, "resultLimit", 10));
    Json found = Json::array();
    for (const Json &type : searchRoutesListOf(site, "search/requestTypes", request)) {
        if (int(found.size()) >= limit)
            break;
        if (searchRoutesMatches(searchRoutesTextOf(type, "name") + " " + searchRoutesTextOf(type, "description"), words))
            found.push_back(type);
    }
    Json answer = Json::object();
    answer["requestTypes"] = found;
    return Reply::json(answer.dump());
}

}  // namespace

void SearchRoutes::install(FakeSite &site)
{
    site.route("GET", "/rest/servicedesk/knowledgebase/latest/articles/shared/search", serverArticles);
    site.route("GET", "/rest/servicedeskapi/knowledgebase/article", cloudArticles);
    site.route("GET", "/rest/servicedesk/search/1/search/request-type", requestTypes);
}

}  // namespace testsite
