#include "portals/MyselfApi.h"

#include "platform/core/UrlBuilder.h"

namespace {

// The application role of the service desk's agents, the same on both kinds of site.
const QString kMyselfApiAgentRole = QStringLiteral("jira-servicedesk");

} // namespace

RestPromise MyselfApi::getMyself(QObject *context) const
{
    const QString site = siteAddress();
    const QString path =
        Common::isCloudSite(site) ? QStringLiteral("/rest/api/3/myself") : QStringLiteral("/rest/api/2/myself");
    RestCall call(context, "GET",
                  platform::UrlBuilder(site).encodedPath(path).query(QStringLiteral("expand"), QStringLiteral("applicationRoles")).build());
    call.log(QStringLiteral("Myself Rest API :"), LogValue(site + path + QStringLiteral("?expand=applicationRoles")));
    if (site.trimmed().isEmpty())
        return RestPromise::rejected(refuse(call, QStringLiteral("No site is stored to send the request to")));
    return json(call);
}

std::optional<bool> MyselfApi::isAgent(const platform::Json &myself)
{
    const platform::Json roles = myself["applicationRoles"];
    const platform::Json items = roles["items"];
    if (!items.isArray())
        return std::nullopt;
    // A site that counts roles it does not list did not expand them: that says nothing.
    if (roles["size"].integer().value_or(0) > items.size())
        return std::nullopt;
    for (const platform::Json &role : items.elements())
        if (role["key"].string() == kMyselfApiAgentRole)
            return true;
    return false;
}
