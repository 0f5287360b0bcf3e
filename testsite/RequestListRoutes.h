#pragma once

#include "RecordedRequest.h"

#include <string>

namespace testsite {

class FakeSite;

// The customer's request lists of the portal's models call: "allReqFilter" (the requests,
// by status and search text) and "approvalListFilter" (the approvals waiting for the
// customer), ten to a page, from requestlist/requests.json and requestlist/approvals.json
// of the data folder (cloud sites' own where they differ). A page past the last answers
// the last one; an empty list answers no page ("totalPages" 0).
class RequestListRoutes {
public:
    static constexpr int kPageSize = 10;

    // Whether the model named is one of these lists.
    static bool answers(const std::string &model);
    // The model's value for the models body of request, as JSON text ("" for none).
    static std::string model(const FakeSite &site, const std::string &name, const RecordedRequest &request);
};

}  // namespace testsite
