#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace testsite {

class FakeSite;
struct RecordedRequest;
struct Reply;

// The comments customers posted on the site's requests, through the comment call or with
// files through the attach call, oldest first. The site's request (by its key or its numeric
// id) shows them in its activity stream after the sample's own entries, as the customer's
// comments with the reporter as author.
class RequestComments {
public:
    struct Posted {
        std::string issueKey;
        std::string body;
        // The body is the site's rendering already (a comment written in the site's markup,
        // its links as links), not plain text.
        bool rendered = false;
    };

    // Forgets what an earlier site at the same address was told.
    static void reset(const FakeSite &site);
    static void add(const FakeSite &site, const std::string &issueKey, const std::string &body);
    // A comment the site shows as html: what an agent's comment with links renders to.
    static void addRendered(const FakeSite &site, const std::string &issueKey, const std::string &html);
    static std::vector<Posted> of(const FakeSite &site);

    // The comment call for issueKey: {"body": text, "public": true} is kept and answered 201
    // with the comment; a body without its text 400, and a comment a customer would hide
    // ("public": false) 400 as well, since customers comment in public only.
    static Reply post(const FakeSite &site, const RecordedRequest &request, const std::string &issueKey);

    // Adds them to a "reqDetails" model of the request; other requests stay as they are.
    static void addToStream(const FakeSite &site, nlohmann::ordered_json &reqDetails);
};

}  // namespace testsite
