#include "RequestRoutes.h"

#include "AttachmentUploadRoutes.h"
#include "CreatedRequests.h"
#include "FakeSite.h"
#include "RequestComments.h"
#include "UrlText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace testsite {

namespace {

using Json = nlohmann::ordered_json;

const std::string kRequestPrefix = "/rest/servicedeskapi/request/";
const std::string kParticipantsPrefix = "/rest/servicedesk/1/customer/participants/";
const std::string kServerRemovalPrefix = "/rest/servicedesk/1/servicedesk/customer/participant/removeParticipant/";
const std::string kSubscriptionPrefix = "/rest/servicedesk/1/customer/notification/subscription/";
const std::string kInsightValuesPath = "/rest/insight_servicedesk/1.0/servicedesk/insightvalues";
const std::string kDataFeedValuesPath = "/api/items-values/v2/portal/issue/";
const std::string kApprovalId = "7";
const std::string kSharedRequestKey = "SD-12";

// What customers changed on the request since the site started.
struct RequestState {
    std::mutex mutex;
    std::string decision;        // "" while the approval is pending, else "approve" or "decline"
    std::string status;          // "" for the sample's own status
    std::string statusCategory;
    bool subscribed = false;     // the customer asked for the request's notifications
    int pageSize = RequestRoutes::kDefaultPageSize;
};

struct Transition {
    const char *id;
    const char *status;
};
constexpr Transition kTransitions[] = {{"11", "Canceled"}, {"21", "Resolved"}};

// Each site's state, for the other routes that show the request's status.
std::mutex gStatesMutex;
std::map<const FakeSite *, std::weak_ptr<RequestState>> gStates;

bool containsFolded(const std::string &text, const std::string &part)
{
    const auto folded = [](std::string value) {
        std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return value;
    };
    return folded(text).find(folded(part)) != std::string::npos;
}

bool isTheRequest(const std::string &keyOrId)
{
    return keyOrId == RequestRoutes::kRequestKey || keyOrId == RequestRoutes::kRequestId;
}

Reply requestRoutesError(const std::string &message, int status)
{
    Json body = Json::object();
    body["errorMessage"] = message;
    body["i18nErrorMessage"] = {{"i18nKey", "sd.request.error"}, {"parameters", Json::array()}};
    return Reply::json(body.dump(), status);
}

Reply requestNotFound()
{
    return requestRoutesError("Request does not exist or you do not have permission to see it.", 404);
}

// The refusal of a call of the site's experimental API made without opting in.
std::optional<Reply> withoutOptIn(const RecordedRequest &request)
{
    if (request.header("X-ExperimentalApi") == "opt-in")
        return std::nullopt;
    return requestRoutesError("This API is experimental. Experimental APIs are not guaranteed to be stable within the preview "
                 "period. You must set the header 'X-ExperimentalApi: opt-in' to opt into using this API.",
                 412);
}

Json requestRoutesSample(const FakeSite &site, const std::string &name, const RecordedRequest &request)
{
    const std::string text = site.dataFor("request/" + std::string(RequestRoutes::kRequestKey) + name, request);
    Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded())
        throw std::runtime_error("The site has no sample data for this request.");
    return value;
}

bool isStringArray(const Json &value)
{
    if (!value.is_array())
        return false;
    for (const Json &item : value) {
        if (!item.is_string())
            return false;
    }
    return true;
}

// A query number ("start", "limit"), fallback when absent or no whole number.
long requestRoutesNumber(const RecordedRequest &request, const std::string &name, long fallback)
{
    const std::string text = request.queryValue(name);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9)
        return fallback;
    return std::stol(text);
}

// The page of a list answer the request asks for ("start", "limit"), as the site pages its
// lists: at most pageSize rows whatever the limit asked, "isLastPage" false while rows follow.
Json requestRoutesPage(Json list, const RecordedRequest &request, int pageSize)
{
    const Json all = list.contains("values") && list["values"].is_array() ? list["values"] : Json::array();
    const std::size_t start = std::size_t(requestRoutesNumber(request, "start", 0));
    const long asked = requestRoutesNumber(request, "limit", RequestRoutes::kDefaultPageSize);
    const std::size_t limit = std::size_t(std::max(1L, std::min<long>(asked, pageSize)));
    Json page = Json::array();
    for (std::size_t at = start; at < all.size() && page.size() < limit; ++at)
        page.push_back(all[at]);
    list["size"] = page.size();
    list["start"] = start;
    list["limit"] = limit;
    list["isLastPage"] = start + page.size() >= all.size();
    list["values"] = std::move(page);
    return list;
}

Json decidedApprovals(Json approvals, const std::string &decision)
{
    if (decision.empty())
        return approvals;
    const std::string result = decision == "approve" ? "approved" : "declined";
    for (Json &approval : approvals["values"]) {
        if (approval.value("id", "") != kApprovalId)
            continue;
        approval["finalDecision"] = result;
        approval["canAnswerApproval"] = false;
        approval["completedDate"] = approval["createdDate"];
        // The customer answered; one answer decides this approval.
        if (approval.contains("approvers") && !approval["approvers"].empty())
            approval["approvers"][0]["approverDecision"] = result;
    }
    return approvals;
}

class Routes {
public:
    Routes(FakeSite &site) : site_(site), state_(std::make_shared<RequestState>()) {}

    Reply get(const RecordedRequest &request) const
    {
        const std::vector<std::string> segments = request.segmentsAfter(kRequestPrefix);
        // A request raised here lists the files it was raised or later attached with.
        if (segments.size() == 2 && segments[1] == "attachment" && !isTheRequest(segments[0])
            && CreatedRequests::find(site_, segments[0]).is_object()) {
            const Json values = Json::parse(AttachmentUploadRoutes::listEntries(site_, segments[0], request));
            return Reply::json(requestRoutesPage(Json{{"values", values}}, request, pageSize()).dump());
        }
        if (segments.empty() || !isTheRequest(segments[0]))
            return requestNotFound();
        std::lock_guard lock(state_->mutex);
        if (segments.size() == 1)
            return Reply::json(requestRecord(request).dump());
        if (segments.size() != 2)
            return requestNotFound();
        if (segments[1] == "attachment") {
            Json list = requestRoutesSample(site_, "-attachments", request);
            for (Json &entry : Json::parse(AttachmentUploadRoutes::listEntries(site_, segments[0], request)))
                list["values"].push_back(std::move(entry));
            return Reply::json(requestRoutesPage(std::move(list), request, state_->pageSize).dump());
        }
        if (segments[1] == "approval")
            return Reply::json(requestRoutesPage(decidedApprovals(requestRoutesSample(site_, "-approvals", request), state_->decision),
                                                 request, state_->pageSize)
                                   .dump());
        if (segments[1] == "transition") {
            Json transitions = requestRoutesSample(site_, "-transitions", request);
            // A closed request has no way on for its customer.
            if (!state_->status.empty())
                transitions["values"] = Json::array();
            return Reply::json(requestRoutesPage(std::move(transitions), request, state_->pageSize).dump());
        }
        return requestNotFound();
    }

    Reply post(const RecordedRequest &request) const
    {
        const std::vector<std::string> segments = request.segmentsAfter(kRequestPrefix);
        // Any request takes files, the ones customers raised here included.
        if (segments.size() == 2 && segments[1] == "attachment" && !segments[0].empty())
            return AttachmentUploadRoutes::attach(site_, request, segments[0]);
        if (segments.size() == 2 && segments[1] == "comment"
            && (isTheRequest(segments[0]) || CreatedRequests::find(site_, segments[0]).is_object()))
            return RequestComments::post(site_, request, segments[0]);
        if (segments.size() < 2 || !isTheRequest(segments[0]))
            return requestNotFound();
        if (segments[1] == "approval" && segments.size() == 3)
            return answerApproval(request, segments[2]);
        if (segments[1] == "transition" && (segments.size() == 2 || (segments.size() == 3 && segments[2].empty())))
            return performTransition(request);
        return requestNotFound();
    }

    // Cloud sites add participants by account id at ".../add", server sites by user name at
    // ".../share"; the other kind's address is unknown to the site.
    Reply share(const RecordedRequest &request) const
    {
        const std::vector<std::string> segments = request.segmentsAfter(kParticipantsPrefix);
        if (segments.size() == 2 && (segments[1] == "removeOrganisation" || segments[1] == "removeParticipant"))
            return removal(request, segments[0], segments[1] == "removeOrganisation" ? "organisationId" : "accountId");
        const std::string action = site_.isCloud() ? "add" : "share";
        if (segments.size() != 2 || segments[1] != action)
            return requestRoutesError("null for uri: " + request.target, 404);
        if (!isTheRequest(segments[0]))
            return requestNotFound();
        const Json body = Json::parse(request.body, nullptr, false);
        const char *users = site_.isCloud() ? "accountIds" : "usernames";
        if (!body.is_object() || !body.contains(users) || !isStringArray(body[users]) || !body.contains("organisationIds")
            || !isStringArray(body["organisationIds"]))
            return requestRoutesError(std::string("Name the participants in \"") + users + "\" and \"organisationIds\".", 400);
        return Reply::empty(204);
    }

    Reply searchParticipants(const RecordedRequest &request) const
    {
        const std::vector<std::string> segments = request.segmentsAfter(kParticipantsPrefix);
        if (segments.size() != 2 || segments[1] != "search")
            return requestRoutesError("null for uri: " + request.target, 404);
        if (!site_.hasSession(request))
            return Reply::empty(401);
        if (!isTheRequest(segments[0]))
            return requestNotFound();
        const std::string query = request.queryValue("q");
        Json found = Json::array();
        for (const Json &entry : requestRoutesSample(site_, "-participants", request)) {
            if (containsFolded(entry.value("displayName", ""), query))
                found.push_back(entry);
        }
        return Reply::json(found.dump());
    }

    Reply subscription(const RecordedRequest &request) const
    {
        const std::vector<std::string> segments = request.segmentsAfter(kSubscriptionPrefix);
        if (segments.size() != 1 || !isTheRequest(segments[0]))
            return requestNotFound();
        std::lock_guard lock(state_->mutex);
        state_->subscribed = request.method == "PUT";
        return Reply::empty(204);
    }

    Reply insightValues(const RecordedRequest &request) const
    {
        // The add-on lists the asset fields of the request it is asked about, none for others.
        if (!isTheRequest(request.queryValue("issueKey")))
            return Reply::json("[]");
        return Reply::json(requestRoutesSample(site_, "-insight", request).dump());
    }

    // The data-feed add-on's cloud service: values only for a caller with the add-on's token.
    Reply dataFeedValues(const RecordedRequest &request) const
    {
        const std::string authorization = request.header("authorization");
        if (authorization.rfind("JWT ", 0) != 0 || authorization.size() <= 4)
            return Reply::json(R"({"message":"A JWT authorization is required."})", 401);
        const std::string prefix = std::string(RequestRoutes::kDataFeedServicePath) + kDataFeedValuesPath;
        const std::vector<std::string> segments = request.segmentsAfter(prefix);
        if (segments.size() != 1 || segments[0].empty())
            return Reply::json(R"({"message":"Name an issue."})", 404);
        if (segments[0] != RequestRoutes::kRequestId)
            return Reply::json(R"({"itemsValues":[]})");
        return Reply::json(requestRoutesSample(site_, "-datafeed", request).dump());
    }

    // Server sites take a participant off by user key at their own servicedesk address.
    Reply serverRemoval(const RecordedRequest &request) const
    {
        const std::vector<std::string> segments = request.segmentsAfter(kServerRemovalPrefix);
        if (segments.size() != 1)
            return requestRoutesError("null for uri: " + request.target, 404);
        return removal(request, segments[0], "userKey");
    }

    int pageSize() const
    {
        std::lock_guard lock(state_->mutex);
        return state_->pageSize;
    }

private:
    Reply removal(const RecordedRequest &request, const std::string &key, const char *field) const
    {
        // The second sample request ("SD-12") is shared with people and an organisation too.
        if (!isTheRequest(key) && key != kSharedRequestKey)
            return requestNotFound();
        const Json body = Json::parse(request.body, nullptr, false);
        if (!body.is_object() || !body.contains(field) || !body[field].is_string() || body[field].get<std::string>().empty())
            return requestRoutesError(std::string("Name the one to remove in \"") + field + "\".", 400);
        return Reply::json("{}");
    }

    Json requestRecord(const RecordedRequest &request) const
    {
        Json record = requestRoutesSample(site_, "", request);
        bool expandServiceDesk = false;
        const std::string expand = request.queryValue("expand");
        size_t start = 0;
        while (start <= expand.size()) {
            const size_t comma = expand.find(',', start);
            if (expand.substr(start, comma - start) == "serviceDesk")
                expandServiceDesk = true;
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        if (!expandServiceDesk)
            record.erase("serviceDesk");
        if (!state_->status.empty()) {
            record["currentStatus"]["status"] = state_->status;
            record["currentStatus"]["statusCategory"] = state_->statusCategory;
        }
        return record;
    }

    Reply answerApproval(const RecordedRequest &request, const std::string &approvalId) const
    {
        if (std::optional<Reply> refused = withoutOptIn(request))
            return *refused;
        if (approvalId != kApprovalId)
            return requestRoutesError("The approval does not exist.", 404);
        const Json body = Json::parse(request.body, nullptr, false);
        const std::string decision = body.is_object() && body.contains("decision") && body["decision"].is_string()
                                         ? body["decision"].get<std::string>()
                                         : std::string();
        if (decision != "approve" && decision != "decline")
            return requestRoutesError("The decision must be \"approve\" or \"decline\".", 400);
        std::lock_guard lock(state_->mutex);
        if (!state_->decision.empty())
            return requestRoutesError("This approval has been decided already.", 400);
        state_->decision = decision;
        const Json approvals = decidedApprovals(requestRoutesSample(site_, "-approvals", request), decision);
        for (const Json &approval : approvals["values"]) {
            if (approval.value("id", "") == kApprovalId)
                return Reply::json(approval.dump());
        }
        return requestRoutesError("The approval does not exist.", 404);
    }

    Reply performTransition(const RecordedRequest &request) const
    {
        if (std::optional<Reply> refused = withoutOptIn(request))
            return *refused;
        const Json body = Json::parse(request.body, nullptr, false);
        const std::string id =
            body.is_object() && body.contains("id") && body["id"].is_string() ? body["id"].get<std::string>() : "";
        if (body.is_object() && body.contains("additionalComment")
            && (!body["additionalComment"].is_object() || !body["additionalComment"].contains("body")
                || !body["additionalComment"]["body"].is_string()))
            return requestRoutesError("A comment needs a \"body\" text.", 400);
        std::lock_guard lock(state_->mutex);
        if (state_->status.empty()) {
            for (const Transition &transition : kTransitions) {
                if (id == transition.id) {
                    state_->status = transition.status;
                    state_->statusCategory = "DONE";
                    return Reply::empty(204);
                }
            }
        }
        return requestRoutesError("The transition is not available for this request.", 400);
    }

    FakeSite &site_;
    std::shared_ptr<RequestState> state_;

    friend class testsite::RequestRoutes;
};

std::shared_ptr<RequestState> requestRoutesStateOf(const FakeSite &site)
{
    std::lock_guard lock(gStatesMutex);
    const auto found = gStates.find(&site);
    return found == gStates.end() ? nullptr : found->second.lock();
}

}  // namespace

std::string RequestRoutes::transitionedStatus(const FakeSite &site)
{
    const std::shared_ptr<RequestState> state = requestRoutesStateOf(site);
    if (!state)
        return {};
    std::lock_guard lock(state->mutex);
    return state->status;
}

void RequestRoutes::setPageSize(const FakeSite &site, int rows)
{
    const std::shared_ptr<RequestState> state = requestRoutesStateOf(site);
    if (!state)
        return;
    std::lock_guard lock(state->mutex);
    state->pageSize = std::max(1, rows);
}

void RequestRoutes::forgetCustomerChanges(const FakeSite &site)
{
    const std::shared_ptr<RequestState> state = requestRoutesStateOf(site);
    if (!state)
        return;
    std::lock_guard lock(state->mutex);
    state->decision.clear();
    state->status.clear();
    state->statusCategory.clear();
    state->subscribed = false;
}

bool RequestRoutes::subscribed(const FakeSite &site)
{
    const std::shared_ptr<RequestState> state = requestRoutesStateOf(site);
    if (!state)
        return false;
    std::lock_guard lock(state->mutex);
    return state->subscribed;
}

void RequestRoutes::install(FakeSite &site)
{
    auto routes = std::make_shared<Routes>(site);
    RequestComments::reset(site);
    {
        std::lock_guard lock(gStatesMutex);
        gStates[&site] = routes->state_;
    }
    site.routePrefix("GET", kParticipantsPrefix, [routes](const RecordedRequest &r) { return routes->searchParticipants(r); });
    site.routePrefix("GET", kRequestPrefix, [routes](const RecordedRequest &r) { return routes->get(r); });
    site.routePrefix("POST", kRequestPrefix, [routes](const RecordedRequest &r) { return routes->post(r); });
    site.routePrefix("PUT", kParticipantsPrefix, [routes](const RecordedRequest &r) { return routes->share(r); });
    site.routePrefix("POST", kServerRemovalPrefix,
                     [routes](const RecordedRequest &r) { return routes->serverRemoval(r); });
    site.routePrefix("PUT", kSubscriptionPrefix, [routes](const RecordedRequest &r) { return routes->subscription(r); });
    site.routePrefix("DELETE", kSubscriptionPrefix,
                     [routes](const RecordedRequest &r) { return routes->subscription(r); });
    site.route("GET", kInsightValuesPath, [routes](const RecordedRequest &r) { return routes->insightValues(r); });
    site.routePrefix("GET", std::string(kDataFeedServicePath) + kDataFeedValuesPath,
                     [routes](const RecordedRequest &r) { return routes->dataFeedValues(r); });
}

}  // namespace testsite
