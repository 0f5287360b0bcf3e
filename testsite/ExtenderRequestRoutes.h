#pragma once

#include "RecordedRequest.h"
#include "Reply.h"

#include <string>
#include <vector>

namespace testsite {

class FakeSite;

// The extender add-on's answers about one request on the request screen, under the forms
// service's prefix: the request's saved field values and properties
// (addon/request-details-issue-<issue id>.json, only the ones asked for are answered) and the
// bundle definitions of a project's issue type
// (addon/request-details-bundled-fields-<project>-<issue type>.json, an empty list when there
// is none). Both need "authorization: JWT <token>" with a token; without one they answer 401.
class ExtenderRequestRoutes {
public:
    static void install(FakeSite &site);
    // <forms>/request-details/project/<project>/issueType/<issue type>/bundled-fields; that
    // prefix also holds the configuration route, which hands these requests on.
    static Reply bundledFieldDefinitions(const FakeSite &site, const RecordedRequest &request);
    static bool isBundledFieldDefinitions(const std::vector<std::string> &segmentsAfterProject);
};

}  // namespace testsite
