/*
 * Answers a push de-registration by logging it and rejecting the caller's resolver at once,
 * whatever user is passed.
 */
#include "notifications/notificationSettings.h"

#include "app/LogFile.h"
#include "app/UserDetails.h"
#include "app/UserInfo.h"

// common is declared before entityInfo, so it is already built when its pointer is copied here.
notificationSettings::notificationSettings() : entityInfo(common.entityInfo) {}

void notificationSettings::unregisterPushToken(const std::shared_ptr<UserDetails> &user,
                                               const platform::Resolver<platform::Json, HttpErrorHandler> &resolver)
{
    Q_UNUSED(user)
    LogFile::shared().log(QStringLiteral("INFO"), QStringLiteral("unRegister Rest API :"), QStringLiteral("/CustomerLogout"));
    resolver.reject(HttpErrorHandler::fromOtherError(QVariant(), QStringLiteral("push de-registration is not available")));
}
