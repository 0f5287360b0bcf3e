#include "RequestTypeRoutes.h"

#include "FakeSite.h"
#include "UrlText.h"

#include <string>

namespace testsite {

namespace {

// ".../client/item/<key>?itemType=JSD&loadStructures=true": the theming add-on's item of a portal.
Reply themingItem(const FakeSite &site, const RecordedRequest &request)
{
    if (!site.hasSession(request))
        return Reply::json(R"({"message":"Client must be authenticated to access this resource."})", 401);
    const std::string prefix = "/rest/refinedtheme-jsd/latest/client/item/";
    const std::string key = request.decodedPath().substr(prefix.size());
    const std::string body =
        UrlText::isPlainName(key) ? site.dataFor("refinedtheme/item-" + key, request) : std::string();
    if (body.empty())
        return Reply::json(R"({"message":"No such item."})", 404);
    return Reply::json(body);
}

}  // namespace

void RequestTypeRoutes::install(FakeSite &site)
{
    site.routePrefix("GET", "/rest/refinedtheme-jsd/latest/client/item/", themingItem);
}

}  // namespace testsite
