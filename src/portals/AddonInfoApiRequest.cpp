/*
 * Fetches the plugin's description from a server site as JSON, and answers for a cloud site
 * without any request.
 */
#include "portals/AddonInfoApiRequest.h"

#include "platform/core/UrlBuilder.h"

RestPromise AddonInfoApiRequest::getAddonInfo(QObject *context) const
{
    const QString site = siteAddress();
    // AddonCompatibility::decide takes the empty object as nothing known, so a cloud site gets no
    // prompt.
    if (Common::isCloudSite(site))
        return RestPromise::resolved(platform::Json::object());
    const QString path = QStringLiteral("/plugins/servlet/tulmec/AddonInfo");
    RestCall call(context, "GET", platform::UrlBuilder(site).encodedPath(path).build());
    call.log(QStringLiteral("addonInfoApiRequest API :"), LogValue(site + path));
    call.request.usesCookies = false;
    call.restoresCookies = false;
    call.cookies = RestCall::Cookies::CallerSaves;
    return json(call);
}
