#include "RequestComments.h"

#include "AttachmentUploadRoutes.h"
#include "FakeSite.h"
#include "RequestRoutes.h"

#include <cstdint>
#include <string>

namespace testsite {

namespace {

using Json = nlohmann::ordered_json;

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
    for (const AttachmentUploadRoutes::Attachment &posted : AttachmentUploadRoutes::attachments(site)) {
        if (!posted.hasComment
            || (posted.issueKey != RequestRoutes::kRequestKey && posted.issueKey != RequestRoutes::kRequestId))
            continue;
        last += 60000;
        Json entry = {{"type", "requester-comment"},
                      {"author", reporter.value("displayName", "")},
                      {"comment", html(posted.comment)},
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
