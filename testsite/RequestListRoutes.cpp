#include "RequestListRoutes.h"

#include "CreatedRequests.h"
#include "FakeSite.h"
#include "RequestRoutes.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <vector>

namespace testsite {

namespace {

using Json = nlohmann::ordered_json;

std::string requestListRoutesLower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string requestListRoutesTextOf(const Json &object, const char *key)
{
    return object.is_object() && object.contains(key) && object[key].is_string() ? object[key].get<std::string>()
                                                                                 : std::string();
}

// The portal sends the search words joined by "+"; every word must occur in the key or
// the summary.
bool requestListRoutesMatches(const Json &element, const std::string &filter)
{
    std::string words = filter;
    std::replace(words.begin(), words.end(), '+', ' ');
    const std::string haystack = requestListRoutesLower(requestListRoutesTextOf(element, "key") + " " + requestListRoutesTextOf(element, "summary"));
    std::istringstream in(words);
    std::string word;
    while (in >> word)
        if (haystack.find(requestListRoutesLower(word)) == std::string::npos)
            return false;
    return true;
}

bool isClosed(const Json &element) { return !requestListRoutesTextOf(element, "resolution").empty(); }

// "open", "closed", anything else: both.
bool hasStatus(const Json &element, const std::string &status)
{
    if (status == "open")
        return !isClosed(element);
    if (status == "closed")
        return isClosed(element);
    return true;
}

}  // namespace

bool RequestListRoutes::answers(const std::string &model)
{
    return model == "allReqFilter" || model == "approvalListFilter";
}

std::string RequestListRoutes::model(const FakeSite &site, const std::string &name, const RecordedRequest &request)
{
    const Json body = Json::parse(request.body, nullptr, false);
    const Json options = body.is_object() && body.contains("options") && body["options"].is_object()
                             && body["options"].contains(name) && body["options"][name].is_object()
                             ? body["options"][name]
                             : Json::object();
    const bool approvals = name == "approvalListFilter";
    const Json all = Json::parse(site.dataFor(approvals ? "requestlist/approvals" : "requestlist/requests", request),
                                 nullptr, false);
    std::vector<Json> kept;
    Json listed = Json::array();
    if (!approvals)
        for (Json &row : CreatedRequests::of(site))
            listed.push_back(std::move(row));
    if (all.is_array())
        for (const Json &element : all)
            listed.push_back(element);
    const std::string moved = approvals ? std::string() : RequestRoutes::transitionedStatus(site);
    {
        const std::string filter = requestListRoutesTextOf(options, "filter");
        std::vector<std::string> statuses;
        if (!approvals && options.contains("statuses") && options["statuses"].is_array()) {
            for (const Json &s : options["statuses"])
                if (s.is_string())
                    statuses.push_back(s.get<std::string>());
        } else if (!approvals) {
            statuses.push_back(requestListRoutesTextOf(options, "status"));
        }
        for (Json element : listed) {
            // A request the customer moved on is listed, and filtered, in its new closed status.
            if (!moved.empty() && element.value("key", "") == RequestRoutes::kRequestKey) {
                element["status"] = moved;
                element["resolution"] = "Done";
            }
            if (!filter.empty() && !requestListRoutesMatches(element, filter))
                continue;
            const bool statusOk = statuses.empty() || std::any_of(statuses.begin(), statuses.end(), [&](const std::string &s) {
                                      return hasStatus(element, s);
                                  });
            if (statusOk)
                kept.push_back(element);
        }
    }
    const int total = int((kept.size() + kPageSize - 1) / kPageSize);
    int page = options.contains("selectedPage") && options["selectedPage"].is_number_integer()
                   ? options["selectedPage"].get<int>()
                   : 1;
    page = std::max(1, std::min(page, std::max(total, 1)));
    Json list = Json::array();
    for (size_t i = size_t(page - 1) * kPageSize; i < kept.size() && i < size_t(page) * kPageSize; ++i)
        list.push_back(kept[i]);
    Json answer = Json::object();
    answer["requests"] = list;
    answer["totalPages"] = total;
    answer["selectedPage"] = page;
    if (!site.isCloud()) {
        const Json types = Json::parse(site.dataFor("requestlist/portalRequestTypes", request), nullptr, false);
        answer["portalRequestTypes"] = types.is_discarded() ? Json::array() : types;
    }
    return answer.dump();
}

}  // namespace testsite
