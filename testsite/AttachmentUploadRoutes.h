#pragma once

#include "Reply.h"

#include <cstddef>
#include <string>
#include <vector>

namespace testsite {

class FakeSite;
struct RecordedRequest;

// The two steps of a file upload as a service desk takes them: a multipart POST with one
// part "file" to "/rest/servicedeskapi/servicedesk/<id>/attachTemporaryFile" keeps the file
// under a new temporary id ("t1", "t2", ... per site), and a JSON POST to
// "/rest/servicedeskapi/request/<key>/attachment" attaches kept ids to a request, public,
// with an optional comment. Both refuse a request without "X-ExperimentalApi: opt-in" (412),
// as the site's experimental interface does; the multipart upload also one without
// "X-Atlassian-Token: no-check" (403), as the site's XSRF check does. What arrived is kept
// so that tests can look at it.
class AttachmentUploadRoutes {
public:
    // One part of a multipart body as it arrived.
    struct Part {
        std::string name;
        std::string fileName;
        std::string contentType;
        std::size_t size = 0;
        // The bytes, when the part holds at most keptBytes; its first keptBytes otherwise.
        std::string data;
    };
    static constexpr std::size_t keptBytes = 4 * 1024 * 1024;

    struct TemporaryFile {
        std::string id;
        std::string serviceDeskId;
        Part file;
    };
    // One attach call the site took.
    struct Attachment {
        std::string issueKey;
        std::vector<std::string> ids;
        bool hasComment = false;
        std::string comment;
    };

    static void install(FakeSite &site);

    // The parts of a multipart/form-data request, in order; none for any other body.
    static std::vector<Part> partsOf(const RecordedRequest &request);

    // What the site kept, oldest first.
    static std::vector<TemporaryFile> temporaryFiles(const FakeSite &site);
    static std::vector<Attachment> attachments(const FakeSite &site);
    // The files attached to key so far, in the order they were attached.
    static std::vector<TemporaryFile> filesOf(const FakeSite &site, const std::string &issueKey);

    // The temporary-file step, as the site's route answers it (a test's own route can hand
    // requests on to it).
    static Reply keepTemporaryFile(const FakeSite &site, const RecordedRequest &request);
    // Files a request was made with (the web form's "filetoconvert"); unknown ids are skipped.
    static void attachIds(const FakeSite &site, const std::string &issueKey, const std::vector<std::string> &ids);
    // The request's attachment list entries of the files attached to key, as the site lists
    // them (names, sizes, types, links under the address the request was sent to).
    static std::string listEntries(const FakeSite &site, const std::string &issueKey, const RecordedRequest &request);
    // The attach step for key; the request routes hand ".../attachment" POSTs on here. A body
    // without temporary ids is refused 400, as the site refuses it (a comment alone has its
    // own call); a comment that comes with files joins the request's comments.
    static Reply attach(const FakeSite &site, const RecordedRequest &request, const std::string &issueKey);
};

}  // namespace testsite
