#pragma once

#include <nlohmann/json.hpp>

#include <vector>

namespace testsite {

class FakeSite;

// The requests customers raised on a site since it started, as rows of the request list
// ("key", "summary", "status", "portalName", "portalBaseUrl", "reporterDisplayName"),
// newest first. A key raised again replaces its earlier row. The creation routes add to it;
// the request list shows these rows before the sample's, and a request's details carry the
// summary it was raised with.
class CreatedRequests {
public:
    using Json = nlohmann::ordered_json;

    // Forgets what an earlier site at the same address was told.
    static void reset(const FakeSite &site);
    static void add(const FakeSite &site, Json row);
    static std::vector<Json> of(const FakeSite &site);
    // The row of key, or null.
    static Json find(const FakeSite &site, const std::string &key);
};

}  // namespace testsite
