#pragma once

#include <memory>

#include "site/Common.h"
#include "platform/core/Promise.h"
#include "site/RestPromise.h"
#include "site/CookieStore.h"

class UserDetails;
class UserInfo;

// The push registration of the device with the site's companion component. This build
// cannot reach the companion yet: de-registration is logged and answered with a failure,
// which its one caller (the sign-out of an old login) ignores.
class NotificationSettings {
public:
    NotificationSettings();

    CookieStore cookies;
    Common common;
    std::shared_ptr<UserInfo> entityInfo;

    void unregisterPushToken(const std::shared_ptr<UserDetails> &user,
                             const platform::Resolver<platform::Json, HttpErrorHandler> &resolver);
};
