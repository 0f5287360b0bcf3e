#pragma once

#include "RecordedRequest.h"
#include "Reply.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsite {

// What the site's public REST reference asks of one call: a request that lacks any of it is
// refused by a real site before the call does anything, whatever the call would have answered.
struct ReferenceRule {
    enum class Type { String, Boolean, Object, StringArray };
    struct BodyKey {
        std::string name;  // "outer.inner" for a key inside an object key
        Type type;
        bool required = true;  // false: only its type is checked, when it is there
        std::vector<std::string> allowed;  // the values an enumerated string may take; none: any
    };
    enum class Access { Anyone, Administrators };

    std::string method;
    // Decoded segments; "{name}" takes any one segment, "{name:int}" one of digits only (any
    // other is no resource at all). A trailing slash is taken as the resource, as the site's
    // REST layer takes it.
    std::string path;
    std::vector<std::string> query;  // parameters the request must carry
    std::vector<std::pair<std::string, std::string>> headers;  // headers it must carry, with these values
    std::string contentType;  // the media type its body must have; "" when it takes none
    std::vector<BodyKey> body;  // keys of its JSON object body
    std::string filePart;  // the multipart part its files must come in; "" when it takes none
    Access access = Access::Anyone;
};

// The rules of every call the app makes that the reference describes, and the site's refusal
// of a request that breaks one, in the reference's own status and shape.
class ReferenceRules {
public:
    struct Refusal {
        std::string reason;  // which part of the rule the request broke
        Reply reply;
    };
    // Who is asking, as far as a rule cares.
    struct Asker {
        bool cloud = false;  // the site is a cloud site (a self-hosted one has no "/rest/api/3")
        bool signedIn = false;
        bool administrator = false;
    };

    static const std::vector<ReferenceRule> &all();
    // The rule of this request's method and path; null when the reference describes neither.
    static const ReferenceRule *ruleFor(const RecordedRequest &request);
    // How a real site refuses the request; none when it keeps the rule of its call, or no rule
    // applies.
    static std::optional<Refusal> check(const RecordedRequest &request, const Asker &asker);

    // The answer of the site's REST layer to a resource it does not have.
    static Reply unknownResource(const RecordedRequest &request);
};

}  // namespace testsite
