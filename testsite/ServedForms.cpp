#include "ServedForms.h"

#include "FakeSite.h"

#include <map>
#include <mutex>

namespace testsite {

namespace {

// The watchers run on the site's threads; the forms are kept apart per site.
std::mutex gServedFormsMutex;
std::map<const FakeSite *, std::map<std::string, ServedForms::Json>> gServedForms;

// The request type a models request asks the form of ({"options": {"reqCreate": {"id"}}}).
std::string servedFormsRequestType(const ServedForms::Json &body)
{
    if (!body.is_object() || !body.contains("options") || !body["options"].is_object())
        return {};
    const ServedForms::Json &options = body["options"];
    if (!options.contains("reqCreate") || !options["reqCreate"].is_object())
        return {};
    const ServedForms::Json &id = options["reqCreate"].contains("id") ? options["reqCreate"]["id"] : ServedForms::Json();
    return id.is_string() ? id.get<std::string>() : std::string();
}

}  // namespace

void ServedForms::install(FakeSite &site)
{
    {
        std::lock_guard lock(gServedFormsMutex);
        gServedForms.erase(&site);
    }
    const FakeSite *key = &site;
    site.watchAnswers("POST", "/rest/servicedesk/1/customer/models", [key](const RecordedRequest &request, const Reply &reply) {
        if (reply.status != 200)
            return;
        const std::string requestType = servedFormsRequestType(Json::parse(request.body, nullptr, false));
        const Json answer = Json::parse(reply.body, nullptr, false);
        if (requestType.empty() || !answer.is_object() || !answer.contains("reqCreate") || !answer["reqCreate"].is_object())
            return;
        std::lock_guard lock(gServedFormsMutex);
        gServedForms[key][requestType] = answer["reqCreate"];
    });
}

ServedForms::Json ServedForms::find(const FakeSite &site, const std::string &requestType)
{
    std::lock_guard lock(gServedFormsMutex);
    const auto forms = gServedForms.find(&site);
    if (forms == gServedForms.end())
        return nullptr;
    const auto form = forms->second.find(requestType);
    return form == forms->second.end() ? Json(nullptr) : form->second;
}

}  // namespace testsite
