#pragma once

#include "RecordedRequest.h"
#include "Reply.h"

#include <string>
#include <vector>

namespace testsite {

class FakeSite;

// The label suggestions of the labels field, for a signed-in session only (401 with a JSON
// body otherwise), over the labels of "picker/labels" in the data folder (an array of texts).
//   - server: GET "/servicedesk/customershim/rest/api/1.0/labels/suggest";
//   - cloud: GET "/rest/servicedesk/1/customer/portal/<portal>/requestType/<type>/labels/suggest",
//     reached through the cloud portal routes of PickerRoutes, which share the prefix.
// Both take "query" (400 without it) and an optional "customFieldId", which must be a number
// (400 otherwise). A label matches when it holds the query, any case; an empty query matches
// every label. The answer is {"suggestions": [{"label", "html"}]}, the html marking the
// matched part with <b>.
class LabelRoutes {
public:
    static void install(FakeSite &site);
    // The cloud path's own handler; segments are the decoded ones after ".../portal/".
    static bool isCloudSuggestPath(const std::vector<std::string> &segments);
    static Reply suggest(const FakeSite &site, const RecordedRequest &request);
};

}  // namespace testsite
