#include "notifications/NotificationSettings.h"

#include "site/LogFile.h"
#include "site/UserDetails.h"
#include "site/UserInfo.h"

NotificationSettings::NotificationSettings() : entityInfo(common.entityInfo) {}

void NotificationSettings::unregisterPushToken(const std::shared_ptr<UserDetails> &user,
                                               const platform::Resolver<platform::Json, HttpErrorHandler> &resolver)
{
    Q_UNUSED(user)
    LogFile::shared().log(QStringLiteral("INFO"), QStringLiteral("unRegister Rest API :"), QStringLiteral("/CustomerLogout"));
    resolver.reject(HttpErrorHandler::fromOtherError(QVariant(), QStringLiteral("push de-registration is not available")));
}
