// What the request screen and the requests list read of a request's details answer: the
// actions it offers, the header, shared-with and field rows with their HTML and rich-text
// descriptions, the chips laid out once they stand in the page, and a server's SLA panel
// (JSON inside the panel's HTML) or the cloud add-on's SLA items, then the add-ons' own rows:
// the extender's saved fields and bundles and the data feed's values.
// Input: a "details" models answer ({"reqDetails": {...}, "portal": {...},
// "portalWebFragments": {...}}) or only its "reqDetails", with, optionally, "request" (the
// request's REST answer), "insight", "slaItems", "editable", "cloud" (true for a cloud
// site, whose actions differ), "extenderFields" (the configured fields), "extenderIssue"
// and "bundledFields" (the extender service's two answers) and "dataFeedValues".
#include "FuzzSupport.h"

#include "details/Details.h"
#include "platform/core/Clock.h"
#include "platform/core/Json.h"
#include "platform/core/ManualClock.h"
#include "platform/core/Services.h"
#include "site/RequestActionList.h"

#include <QWidget>

using platform::Json;

namespace {

// The section builders the answer reaches, called as the screen calls them.
class RequestDetails : public Details {
public:
    using Details::loadSlaPanel;
    using Details::renderRequest;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    bool ok = false;
    const Json input = Json::parse(fuzz::bytes(data, size), &ok);
    if (!ok || !input.isObject())
        return 0;
    fuzz::signInTo(input["cloud"].boolValue());
    const Json models = input.contains("reqDetails") ? input : Json::object().set("reqDetails", input);
    const Json reqDetails = models["reqDetails"];

    const QList<DefaultDataHolder> actions =
        RequestActionList::parseRequestActions(reqDetails, {}, input["editable"].boolValue());
    for (const DefaultDataHolder &action : actions)
        if (!action.key || action.key->isEmpty())
            fuzz::broken("an action row was read without its key", reqDetails.dump());

    RequestDetails details;
    (void)details.view();
    const Json insight = input["insight"].isArray() ? input["insight"] : Json::array();
    details.renderRequest(models, input["request"], insight, reqDetails["issue"], reqDetails["reporter"],
                          models["portal"], input["attachments"]);
    details.loadSlaPanel(models, false);
    details.addSlaSection(input["slaItems"].elements());
    // An answer left out stands for a failed call.
    const auto answer = [&input](const char *key) {
        using Answer = platform::Settled<Json, HttpErrorHandler>;
        return input.contains(key) ? Answer{input[key], std::nullopt} : Answer{std::nullopt, HttpErrorHandler()};
    };
    const QList<platform::Settled<Json, HttpErrorHandler>> extender{answer("extenderIssue"), answer("bundledFields")};
    details.renderExtenderFields(extender, input["extenderFields"].elements());
    details.renderDataFeedValues(input["dataFeedValues"]);
    // The chip lists lay themselves out a moment after they join the page.
    if (auto *clock = dynamic_cast<platform::ManualClock *>(platform::Services::current().clock))
        clock->advance(1000);
    return 0;
}
