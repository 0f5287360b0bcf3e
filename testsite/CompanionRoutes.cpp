#include "CompanionRoutes.h"

#include "FakeSite.h"
#include "UrlText.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace testsite {

namespace {

using Json = nlohmann::ordered_json;

using Values = std::map<std::string, std::string>;

Values queryValues(const RecordedRequest &request)
{
    Values values;
    for (const auto &[name, value] : UrlText::formFields(request.query))
        values.emplace(name, value);
    return values;
}

std::string companionRoutesValueOf(const Values &values, const std::string &name)
{
    const auto it = values.find(name);
    return it == values.end() ? std::string() : it->second;
}

Reply companionRoutesError(const std::string &message, int status)
{
    return Reply::json(Json{{"error", message}}.dump(), status);
}

// A page number as the companion reads it: digits only.
bool readCount(const std::string &text, size_t *out)
{
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *out = static_cast<size_t>(std::strtoul(text.c_str(), nullptr, 10));
    return true;
}

}  // namespace

CompanionRoutes::CompanionRoutes(FakeSite &site) : site_(site)
{
    for (const bool cloud : {false, true}) {
        const std::string prefix = cloud ? kServicePrefix : kServletPrefix;
        site.route("POST", prefix + "/Customer",
                   [this, cloud](const RecordedRequest &r) { return registration(r, cloud, true); });
        site.route("POST", prefix + "/CustomerLogout",
                   [this, cloud](const RecordedRequest &r) { return registration(r, cloud, false); });
        site.route("GET", prefix + "/NotificationsHistory",
                   [this, cloud](const RecordedRequest &r) { return history(r, cloud); });
    }
}

void CompanionRoutes::setHistory(const std::string &userKey, const std::string &jsonArray)
{
    std::lock_guard<std::mutex> lock(mutex_);
    history_[userKey] = jsonArray;
}

std::set<std::string> CompanionRoutes::tokensOf(const std::string &userKey) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = tokens_.find(userKey);
    return it == tokens_.end() ? std::set<std::string>() : it->second;
}

Reply CompanionRoutes::registration(const RecordedRequest &request, bool cloud, bool registering)
{
    if (!cloud && !site_.hasSession(request))
        return Reply::empty(401);
    const Values values = queryValues(request);
    const std::string userKey = companionRoutesValueOf(values, "userKey");
    const std::string token = companionRoutesValueOf(values, "token");
    if (userKey.empty() || token.empty() || companionRoutesValueOf(values, "deviceType").empty())
        return companionRoutesError("userKey, deviceType and token are required", 400);
    if (cloud && companionRoutesValueOf(values, "cloudBaseUrl").empty())
        return companionRoutesError("cloudBaseUrl is required", 400);
    std::lock_guard<std::mutex> lock(mutex_);
    if (registering) {
        tokens_[userKey].insert(token);
        return Reply::json(R"({"registered":true})");
    }
    tokens_[userKey].erase(token);
    return Reply::json(R"({"unregistered":true})");
}

Reply CompanionRoutes::history(const RecordedRequest &request, bool cloud) const
{
    if (!cloud && !site_.hasSession(request))
        return Reply::empty(401);
    const Values values = queryValues(request);
    const std::string userKey = companionRoutesValueOf(values, "userKey");
    size_t limit = 0;
    size_t offset = 0;
    if (userKey.empty() || !readCount(companionRoutesValueOf(values, "limit"), &limit) || !readCount(companionRoutesValueOf(values, "offset"), &offset))
        return companionRoutesError("userKey, limit and offset are required", 400);
    if (cloud && companionRoutesValueOf(values, "cloudBaseUrl").empty())
        return companionRoutesError("cloudBaseUrl is required", 400);
    std::string text;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = history_.find(userKey);
        if (it != history_.end())
            text = it->second;
    }
    // The sample data's history of a user (the demo's), when none was set; the key names a
    // file only when it is a plain word.
    if (text.empty() && userKey.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789") == std::string::npos)
        text = site_.dataFor("tulmec/history-" + userKey, request);
    if (text.empty())
        text = "[]";
    const Json all = Json::parse(text, nullptr, false);
    Json page = Json::array();
    if (all.is_array()) {
        for (size_t i = offset; i < all.size() && i - offset < limit; ++i)
            page.push_back(all[i]);
    }
    return Reply::json(page.dump());
}

}  // namespace testsite
