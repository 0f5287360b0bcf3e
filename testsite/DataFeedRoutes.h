#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace testsite {

class FakeSite;

// The data-feed add-on's REST resource of a server site, from the data folder:
//   - GET /rest/nfeed/3.0/nFeed/field/input/configuration?viewType=EDIT&fieldId=<id>&...:
//     the entries of datafeed/configuration.json whose "customFieldId" is asked for;
//   - POST /rest/nfeed/3.0/nFeed/field/input/options with the option query: the options of
//     datafeed/options-<customFieldId>.json. An option may name "parents" (parent id to the
//     values it belongs to): it is offered only while the query's "formData" (flat, or
//     nested under the field's id) holds one of them for each. "userInput" keeps the options
//     whose first text holds it (case ignored, markup left out); "startIndex" and "length"
//     cut a page and "hasNext" says whether more follow. "parents" never leaves the site.
// A field without options data answers {"options": []}; a body that is no query, 400.
class DataFeedRoutes {
public:
    static void install(FakeSite &site);

    // Whether an option of the sample data is offered for the parents' values (the values
    // a parent id holds in the query): every parent it names holds one of its values.
    static bool offered(const nlohmann::ordered_json &option,
                        const std::function<std::vector<std::string>(const std::string &parent)> &valuesOf);
};

}  // namespace testsite
