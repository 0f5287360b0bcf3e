#include "notifications/CompanionCall.h"

#include "platform/core/AppSettings.h"
#include "platform/core/Services.h"
#include "platform/core/UrlBuilder.h"
#include "site/Common.h"
#include "site/UserDetails.h"

CompanionCall::CompanionCall(const QString &siteAddress, const UserDetails *user)
    : site_(siteAddress), cloud_(Common::isCloudSite(siteAddress)), agent_(user && user->agentForPortal)
{
    const std::optional<QString> key = !user ? std::nullopt : cloud_ ? user->accountId : user->userInfokey;
    // A call for an empty key would name nobody: the companion could only answer for
    // nobody, or take a registration that reaches no one as a success.
    if (key && !key->isEmpty())
        userKey_ = key;
}

CompanionCall::QueryItems CompanionCall::siteItems() const
{
    QueryItems items;
    if (!cloud_)
        return items;
    items.append({QStringLiteral("cloudBaseUrl"), site_});
    if (!agent_)
        items.append({QStringLiteral("isCustomerUser"), QStringLiteral("true")});
    return items;
}

QUrl CompanionCall::url(const QString &path, const QueryItems &query) const
{
    QString base;
    if (cloud_) {
        const platform::AppSettings *settings = platform::Services::current().settings;
        base = settings ? settings->companionBaseURL() : QString();
    } else if (!site_.isEmpty()) {
        base = site_ + servletPath();
    }
    if (base.isEmpty())
        return {};
    platform::UrlBuilder builder(base);
    builder.encodedPath(path);
    builder.query(query);
    return builder.build();
}

RestCall CompanionCall::call(QObject *context, const QByteArray &method, const QUrl &url) const
{
    RestCall call(context, method, url);
    if (cloud_) {
        // The hosted service is another party: no session of the site goes to it, and
        // nothing it sets joins the kept session.
        call.toService();
    }
    return call;
}
