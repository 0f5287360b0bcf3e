#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace testsite {

class FakeSite;

// The create form of each request type as the site last showed it to a customer (the
// "reqCreate" model of an answer that left whole, scripted or the sample's), by request type
// id. The creation routes judge what comes back against it, as a real site judges a creation
// by the form it serves; a request type never shown is judged by its sample form.
class ServedForms {
public:
    using Json = nlohmann::ordered_json;

    // Forgets what an earlier site at the same address showed, and starts watching this
    // one's answers of the models.
    static void install(FakeSite &site);
    // The form last shown for the request type, or null.
    static Json find(const FakeSite &site, const std::string &requestType);
};

}  // namespace testsite
