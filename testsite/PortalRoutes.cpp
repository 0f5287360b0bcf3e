#include "PortalRoutes.h"

#include "FakeSite.h"
#include "UrlText.h"

#include <string>

namespace testsite {

namespace {

Reply signedIn(const FakeSite &site, const RecordedRequest &request, const std::string &name)
{
    if (!site.hasSession(request))
        return Reply::json(R"({"message":"Client must be authenticated to access this resource."})", 401);
    const std::string body = site.dataFor(name, request);
    if (body.empty())
        return Reply::json(R"({"errorMessage":"The site has no sample data for this resource."})", 404);
    return Reply::json(body);
}

// ".../client/site/<key>": the theming add-on's help-centre site of that key.
Reply themingSite(const FakeSite &site, const RecordedRequest &request)
{
    const std::string prefix = "/rest/refinedtheme-jsd/latest/client/site/";
    const std::string key = request.decodedPath().substr(prefix.size());
    if (!UrlText::isPlainName(key))
        return Reply::json(R"({"message":"No such site."})", 404);
    return signedIn(site, request, "refinedtheme/site-" + key);
}

}  // namespace

void PortalRoutes::install(FakeSite &site)
{
    FakeSite *s = &site;
    site.route("GET", "/rest/servicedeskapi/servicedesk",
               [s](const RecordedRequest &r) { return signedIn(*s, r, "servicedesk"); });
    site.route("GET", "/rest/api/3/applicationrole",
               [s](const RecordedRequest &r) { return signedIn(*s, r, "applicationrole"); });
    site.routePrefix("GET", "/rest/refinedtheme-jsd/latest/client/site/", themingSite);
    // The companion plugin speaks of itself to anyone: the app asks without the session.
    if (!site.isCloud())
        site.route("GET", "/plugins/servlet/tulmec/AddonInfo", [s](const RecordedRequest &r) {
            const std::string body = s->dataFor("tulmec/AddonInfo", r);
            return body.empty() ? Reply::html("<html><body>Not found</body></html>", 404) : Reply::json(body);
        });
}

}  // namespace testsite
