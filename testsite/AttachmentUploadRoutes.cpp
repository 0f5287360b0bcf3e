#include "AttachmentUploadRoutes.h"

#include "FakeSite.h"
#include "RecordedRequest.h"
#include "RequestComments.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <optional>

namespace testsite {

namespace {

using Json = nlohmann::ordered_json;

const std::string kAttachmentUploadRoutesServiceDeskPrefix = "/rest/servicedeskapi/servicedesk/";

// The routes run on the site's threads; what each site kept stays apart.
struct Kept {
    int lastId = 0;
    std::vector<AttachmentUploadRoutes::TemporaryFile> files;
    std::vector<AttachmentUploadRoutes::Attachment> attachments;
};
std::mutex gAttachmentUploadRoutesMutex;
std::map<const FakeSite *, Kept> gKept;

Reply attachmentUploadRoutesError(const std::string &message, int status)
{
    return Reply::json(Json{{"errorMessage", message}}.dump(), status);
}

std::string attachmentUploadRoutesLower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The refusal a request without the site's experimental opt-in meets; a multipart upload,
// which a browser's form could send, also needs the token that turns the XSRF check off.
std::optional<Reply> refusal(const RecordedRequest &request, bool multipart)
{
    if (multipart && attachmentUploadRoutesLower(request.header("X-Atlassian-Token")) != "no-check")
        return attachmentUploadRoutesError("XSRF check failed", 403);
    if (attachmentUploadRoutesLower(request.header("X-ExperimentalApi")) != "opt-in")
        return attachmentUploadRoutesError("This resource is experimental: send X-ExperimentalApi: opt-in", 412);
    return std::nullopt;
}

// A parameter of a header value ("boundary=...", "filename=\"...\""), unquoted.
std::string parameter(const std::string &value, const std::string &name)
{
    const std::string wanted = attachmentUploadRoutesLower(name) + "=";
    std::size_t at = 0;
    while ((at = attachmentUploadRoutesLower(value).find(wanted, at)) != std::string::npos) {
        if (at == 0 || value[at - 1] == ';' || value[at - 1] == ' ') {
            std::string rest = value.substr(at + wanted.size());
            if (!rest.empty() && rest.front() == '"') {
                const std::size_t end = rest.find('"', 1);
                return rest.substr(1, end == std::string::npos ? std::string::npos : end - 1);
            }
            return rest.substr(0, rest.find(';'));
        }
        at += wanted.size();
    }
    return {};
}

AttachmentUploadRoutes::Part readPart(const std::string &block)
{
    AttachmentUploadRoutes::Part part;
    const std::size_t split = block.find("\r\n\r\n");
    const std::string head = block.substr(0, split);
    const std::string content = split == std::string::npos ? std::string() : block.substr(split + 4);
    std::size_t lineStart = 0;
    while (lineStart < head.size()) {
        std::size_t lineEnd = head.find("\r\n", lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = head.size();
        const std::string line = head.substr(lineStart, lineEnd - lineStart);
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
            const std::string name = attachmentUploadRoutesLower(line.substr(0, colon));
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            if (name == "content-disposition") {
                part.name = parameter(value, "name");
                part.fileName = parameter(value, "filename");
            } else if (name == "content-type") {
                part.contentType = value;
            }
        }
        lineStart = lineEnd + 2;
    }
    part.size = content.size();
    part.data = content.substr(0, AttachmentUploadRoutes::keptBytes);
    return part;
}

}  // namespace

Reply AttachmentUploadRoutes::keepTemporaryFile(const FakeSite &site, const RecordedRequest &request)
{
    const std::vector<std::string> segments = request.segmentsAfter(kAttachmentUploadRoutesServiceDeskPrefix);
    if (segments.size() != 2 || segments[1] != "attachTemporaryFile" || segments[0].empty())
        return attachmentUploadRoutesError("No such service desk resource", 404);
    if (std::optional<Reply> refused = refusal(request, true))
        return *refused;
    const std::vector<Part> parts = partsOf(request);
    const auto file = std::find_if(parts.begin(), parts.end(), [](const auto &part) { return part.name == "file"; });
    if (file == parts.end())
        return attachmentUploadRoutesError("A multipart part named \"file\" is needed", 400);

    TemporaryFile kept;
    kept.serviceDeskId = segments[0];
    kept.file = *file;
    {
        std::lock_guard lock(gAttachmentUploadRoutesMutex);
        Kept &site_ = gKept[&site];
        kept.id = "t" + std::to_string(++site_.lastId);
        site_.files.push_back(kept);
    }
    Json answer = {{"temporaryAttachments",
                    Json::array({{{"temporaryAttachmentId", kept.id}, {"fileName", kept.file.fileName}}})}};
    return Reply::json(answer.dump(), 201);
}

std::vector<AttachmentUploadRoutes::Part> AttachmentUploadRoutes::partsOf(const RecordedRequest &request)
{
    const std::string type = request.header("Content-Type");
    if (attachmentUploadRoutesLower(type).rfind("multipart/form-data", 0) != 0)
        return {};
    const std::string boundary = parameter(type, "boundary");
    if (boundary.empty())
        return {};
    const std::string delimiter = "--" + boundary;
    std::vector<Part> parts;
    std::size_t at = request.body.find(delimiter);
    while (at != std::string::npos) {
        std::size_t start = at + delimiter.size();
        if (request.body.compare(start, 2, "--") == 0)
            break;
        if (request.body.compare(start, 2, "\r\n") == 0)
            start += 2;
        const std::size_t next = request.body.find("\r\n" + delimiter, start);
        if (next == std::string::npos)
            break;
        parts.push_back(readPart(request.body.substr(start, next - start)));
        at = next + 2;
    }
    return parts;
}

std::vector<AttachmentUploadRoutes::TemporaryFile> AttachmentUploadRoutes::temporaryFiles(const FakeSite &site)
{
    std::lock_guard lock(gAttachmentUploadRoutesMutex);
    const auto found = gKept.find(&site);
    return found == gKept.end() ? std::vector<TemporaryFile>() : found->second.files;
}

std::vector<AttachmentUploadRoutes::Attachment> AttachmentUploadRoutes::attachments(const FakeSite &site)
{
    std::lock_guard lock(gAttachmentUploadRoutesMutex);
    const auto found = gKept.find(&site);
    return found == gKept.end() ? std::vector<Attachment>() : found->second.attachments;
}

std::vector<AttachmentUploadRoutes::TemporaryFile> AttachmentUploadRoutes::filesOf(const FakeSite &site,
                                                                                   const std::string &issueKey)
{
    std::vector<TemporaryFile> files;
    const std::vector<TemporaryFile> kept = temporaryFiles(site);
    for (const Attachment &attachment : attachments(site)) {
        if (attachment.issueKey != issueKey)
            continue;
        for (const std::string &id : attachment.ids) {
            const auto file = std::find_if(kept.begin(), kept.end(), [&](const auto &f) { return f.id == id; });
            if (file != kept.end())
                files.push_back(*file);
        }
    }
    return files;
}

Reply AttachmentUploadRoutes::attach(const FakeSite &site, const RecordedRequest &request, const std::string &issueKey)
{
    if (std::optional<Reply> refused = refusal(request, false))
        return *refused;
    const Json body = Json::parse(request.body, nullptr, false);
    if (!body.is_object() || !body.value("public", false))
        return attachmentUploadRoutesError("A JSON object with \"public\": true is needed", 400);
    Attachment attachment;
    attachment.issueKey = issueKey;
    // A comment alone has a call of its own: this one is for files.
    if (!body.contains("temporaryAttachmentIds") || !body["temporaryAttachmentIds"].is_array()
        || body["temporaryAttachmentIds"].empty())
        return attachmentUploadRoutesError("The list of temporary file IDs is missing.", 400);
    for (const Json &id : body["temporaryAttachmentIds"]) {
        if (!id.is_string())
            return attachmentUploadRoutesError("A temporary attachment id is a text", 400);
        attachment.ids.push_back(id.get<std::string>());
    }
    if (body.contains("additionalComment")) {
        const Json &comment = body["additionalComment"];
        if (!comment.is_object() || !comment.contains("body") || !comment["body"].is_string())
            return attachmentUploadRoutesError("\"additionalComment\" needs a text \"body\"", 400);
        attachment.hasComment = true;
        attachment.comment = comment["body"].get<std::string>();
    }

    Json values = Json::array();
    {
        std::lock_guard lock(gAttachmentUploadRoutesMutex);
        Kept &kept = gKept[&site];
        for (const std::string &id : attachment.ids) {
            const auto file = std::find_if(kept.files.begin(), kept.files.end(), [&](const auto &f) { return f.id == id; });
            if (file == kept.files.end())
                return attachmentUploadRoutesError("No temporary attachment " + id, 400);
            values.push_back({{"filename", file->file.fileName}, {"size", file->file.size}, {"mimeType", file->file.contentType}});
        }
        kept.attachments.push_back(attachment);
    }
    if (attachment.hasComment)
        RequestComments::add(site, issueKey, attachment.comment);
    Json answer = {{"attachments", {{"size", values.size()}, {"values", values}}}};
    if (attachment.hasComment)
        answer["comment"] = {{"body", attachment.comment}, {"public", true}};
    return Reply::json(answer.dump());
}

void AttachmentUploadRoutes::attachIds(const FakeSite &site, const std::string &issueKey,
                                       const std::vector<std::string> &ids)
{
    Attachment attachment;
    attachment.issueKey = issueKey;
    std::lock_guard lock(gAttachmentUploadRoutesMutex);
    Kept &kept = gKept[&site];
    for (const std::string &id : ids)
        if (std::any_of(kept.files.begin(), kept.files.end(), [&](const auto &f) { return f.id == id; }))
            attachment.ids.push_back(id);
    if (!attachment.ids.empty())
        kept.attachments.push_back(attachment);
}

std::string AttachmentUploadRoutes::listEntries(const FakeSite &site, const std::string &issueKey,
                                                const RecordedRequest &request)
{
    Json entries = Json::array();
    const std::string base = site.baseUrlOf(request);
    int number = 0;
    for (const TemporaryFile &file : filesOf(site, issueKey)) {
        const std::string id = "2" + std::to_string(10000 + ++number);
        Json links = {{"content", base + "/secure/attachment/" + id + "/" + file.file.fileName}};
        if (file.file.contentType.rfind("image/", 0) == 0)
            links["thumbnail"] = base + "/secure/thumbnail/" + id + "/_thumb_" + id + ".png";
        entries.push_back({{"filename", file.file.fileName},
                           {"size", file.file.size},
                           {"mimeType", file.file.contentType},
                           {"_links", links}});
    }
    return entries.dump();
}

void AttachmentUploadRoutes::install(FakeSite &site)
{
    {
        // A new site at an old one's address starts with nothing kept.
        std::lock_guard lock(gAttachmentUploadRoutesMutex);
        gKept.erase(&site);
    }
    site.routePrefix("POST", kAttachmentUploadRoutesServiceDeskPrefix,
                     [](FakeSite &self, const RecordedRequest &request) { return AttachmentUploadRoutes::keepTemporaryFile(self, request); });
}

}  // namespace testsite
