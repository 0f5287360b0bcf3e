#include "RequestComments.h"

#include "FakeSite.h"
#include "RecordedRequest.h"
#include "Reply.h"
#include "RequestRoutes.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace testsite {

namespace {

using Json = nlohmann::ordered_json;

// The routes run on the site's threads; each site's comments stay apart.
std::mutex gRequestCommentsMutex;
std::map<const FakeSite *, std::vector<RequestComments::Posted>> gRequestCommentsPosted;

Reply requestCommentsError(const std::string &message, int status)
{
    return Reply::json(Json{{"errorMessage", message}}.dump(), status);
}

// The comment as the site renders a plain one: its text escaped, in one paragraph.
std::string html(const std::string &text)
{
    std::string out = "<p>";
    for (const char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\n': out += "<br>"; break;
        default: out += c;
        }
    }
    return out + "</p>";
}

}  // namespace

void RequestComments::reset(const FakeSite &site)
{
    std::lock_guard lock(gRequestCommentsMutex);
    gRequestCommentsPosted.erase(&site);
}

void RequestComments::add(const FakeSite &site, const std::string &issueKey, const std::string &body)
{
    std::lock_guard lock(gRequestCommentsMutex);
    gRequestCommentsPosted[&site].push_back({issueKey, body});
}

void RequestComments::addRendered(const FakeSite &site, const std::string &issueKey, const std::string &html)
{
    std::lock_guard lock(gRequestCommentsMutex);
    gRequestCommentsPosted[&site].push_back({issueKey, html, true});
}

std::vector<RequestComments::Posted> RequestComments::of(const FakeSite &site)
{
    std::lock_guard lock(gRequestCommentsMutex);
    const auto found = gRequestCommentsPosted.find(&site);
    return found == gRequestCommentsPosted.end() ? std::vector<Posted>() : found->second;
}

Reply RequestComments::post(const FakeSite &site, const RecordedRequest &request, const std::string &issueKey)
{
    const Json body = Json::parse(request.body, nullptr, false);
    if (!body.is_object() || !body.contains("body") || !body["body"].is_string())
        return requestCommentsError("The comment needs its text in \"body\".", 400);
    if (body.contains("public") && !body["public"].is_boolean())
        return requestCommentsError("\"public\" is true or false.", 400);
    if (!body.value("public", true))
        return requestCommentsError("Customers can only add public comments.", 400);
    const std::string text = body["body"].get<std::string>();
    add(site, issueKey, text);
    const std::string author = site.sessionUser(request);
    Json answer = {{"id", std::to_string(20000 + of(site).size())},
                   {"body", text},
                   {"public", true},
                   {"author", {{"name", author}, {"key", author}, {"displayName", author}}},
                   {"created", {{"friendly", "Just now"}}}};
    return Reply::json(answer.dump(), 201);
}

void RequestComments::addToStream(const FakeSite &site, Json &reqDetails)
{
    if (!reqDetails.contains("issue") || !reqDetails["issue"].is_object()
        || reqDetails["issue"].value("key", "") != RequestRoutes::kRequestKey)
        return;
    Json &issue = reqDetails["issue"];
    if (!issue.contains("activityStream") || !issue["activityStream"].is_array())
        issue["activityStream"] = Json::array();
    Json &stream = issue["activityStream"];
    std::int64_t last = 0;
    for (const Json &entry : stream)
        if (entry.is_object() && entry.contains("date") && entry["date"].is_number_integer())
            last = std::max(last, entry["date"].get<std::int64_t>());
    const Json reporter = reqDetails.contains("reporter") && reqDetails["reporter"].is_object() ? reqDetails["reporter"]
                                                                                                 : Json::object();
    for (const Posted &posted : of(site)) {
        if (posted.issueKey != RequestRoutes::kRequestKey && posted.issueKey != RequestRoutes::kRequestId)
            continue;
        last += 60000;
        Json entry = {{"type", "requester-comment"},
                      {"author", reporter.value("displayName", "")},
                      {"comment", posted.rendered ? posted.body : html(posted.body)},
                      {"friendlyDate", "Just now"},
                      {"date", last}};
        if (reporter.contains("avatarUrl"))
            entry["avatarUrl"] = reporter["avatarUrl"];
        // Cloud sites list the newest first.
        if (site.isCloud())
            stream.insert(stream.begin(), std::move(entry));
        else
            stream.push_back(std::move(entry));
    }
}

}  // namespace testsite
