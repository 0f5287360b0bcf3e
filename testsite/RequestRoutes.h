#pragma once

#include <string>

namespace testsite {

class FakeSite;

// The request family of the site: request "DESK-1" (issue id 10010) with its service desk,
// attachments, approvals and decisions, transitions, sharing and removal of participants and
// organisations (also of request "SD-12"), notification subscription and
// Insight values, and the data-feed add-on's cloud service with the request's values. The
// sample answers come from the data folder (request/DESK-1*.json, cloud sites' own where
// they differ). An approval decision and a transition are kept by the site and show in later
// answers (the approval decided, the request in its new status with no transitions left).
// The participant search of a request lists the site's users and organisation 7 whose
// name holds the query, to a signed-in customer only.
// A customer's comment on the request (or one raised here) is kept and shows in its activity
// stream. Calls answer as the site does: unknown requests 404, malformed bodies 400, the
// experimental API without its opt-in header 412. A subscription is kept too.
class RequestRoutes {
public:
    static void install(FakeSite &site);

    // The status a customer's transition moved kRequestKey into on that site, "" while it
    // keeps its sample status: the request's details and the request list show it too.
    static std::string transitionedStatus(const FakeSite &site);
    // Whether the customer subscribed to kRequestKey's notifications on that site: its
    // details then offer to unsubscribe instead.
    static bool subscribed(const FakeSite &site);
    // The request as the sample has it again: its approval pending, its own status, no
    // subscription; a test that walks many writes starts each from the same request.
    static void forgetCustomerChanges(const FakeSite &site);
    // The request's approvals, attachments and transitions come in pages of at most this
    // many rows (and of at most the "limit" asked for), from the "start" asked for, with
    // "isLastPage" false while rows follow; tests make it small to see every page read.
    static constexpr int kDefaultPageSize = 50;
    static void setPageSize(const FakeSite &site, int rows);

    // The request every site holds.
    static constexpr const char *kRequestKey = "DESK-1";
    static constexpr const char *kRequestId = "10010";
    // Where the data-feed add-on's cloud service is reached on the site: tests point the
    // setting nFeedCloudServiceURL at url() + kDataFeedServicePath.
    static constexpr const char *kDataFeedServicePath = "/datafeed-service";
};

}  // namespace testsite
