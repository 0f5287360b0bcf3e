#pragma once

#include <nlohmann/json.hpp>

namespace testsite {

class FakeSite;

// The comments customers posted on the site's request (by its key or its numeric id, with
// or without files), shown in its activity stream after the sample's own entries, as the
// customer's comments with the reporter as author.
class RequestComments {
public:
    // Adds them to a "reqDetails" model of the request; other requests stay as they are.
    static void addToStream(const FakeSite &site, nlohmann::ordered_json &reqDetails);
};

}  // namespace testsite
