#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsite {

// One request exactly as the site received it, so tests can check what went over the wire
// (percent-encoding, header spelling, body bytes) rather than what a decoder made of it.
struct RecordedRequest {
    std::string method;
    std::string target;  // raw request target, before any decoding
    std::string path;    // target up to '?', still percent-encoded
    std::string query;   // target after '?', raw ("" when there is none)
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // names spelled as received
    // Why the site refused it as its REST reference has a real site refuse it (ReferenceRules);
    // "" when the request kept the reference's rule, or none applies.
    std::string refusal;

    // Case-insensitive lookup of the first header of that name; "" when absent.
    std::string header(std::string_view name) const;

    // The path with its percent-escapes resolved ('+' stays '+': it is no space in a path).
    std::string decodedPath() const;

    // The first query parameter of that name, decoded; "" when absent.
    std::string queryValue(std::string_view name) const;

    // The path's segments after prefix, each decoded on its own (a key may hold an encoded
    // "/"); none when the path lies elsewhere.
    std::vector<std::string> segmentsAfter(std::string_view prefix) const;
};

}  // namespace testsite
