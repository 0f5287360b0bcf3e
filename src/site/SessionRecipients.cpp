#include "site/SessionRecipients.h"

#include "platform/core/AppSettings.h"
#include "platform/core/CookieJar.h"
#include "platform/core/HttpClient.h"
#include "platform/core/Origin.h"
#include "platform/core/Services.h"
#include "site/Common.h"
#include "site/CoreDataStack.h"
#include "site/UserInfo.h"

bool SessionRecipients::receives(const QUrl &url)
{
    const platform::Origin to(url);
    if (!to.isValid() || to.hasUserInfo())
        return false;
    const std::shared_ptr<UserInfo> record = CoreDataStack().fetchOrCreate<UserInfo>();
    const QString site = record && record->url ? *record->url : QString();
    if (site.trimmed().isEmpty())
        return false;
    if (to == platform::Origin(site))
        return true;
    // The cloud's sign-in leaves cookies of the identity service beside the site's; they go
    // back only there.
    const platform::AppSettings *settings = platform::Services::current().settings;
    return settings && Common::isCloudSite(site) && to == platform::Origin(settings->identityServiceURL());
}

void SessionRecipients::keepOn(platform::HttpClient *http)
{
    platform::CookieJar *jar = http ? http->cookieJar() : nullptr;
    if (jar && !jar->hasRecipients())
        jar->setRecipients(&SessionRecipients::receives);
}
