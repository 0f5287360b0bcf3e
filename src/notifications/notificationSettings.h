#pragma once

#include <memory>

#include "app/Common.h"
#include "platform/core/Promise.h"
#include "session/RestPromise.h"
#include "session/cookieStore.h"

class UserDetails;
class UserInfo;

// The push registration of the device with the site's companion component. This build
// cannot reach the companion yet: de-registration is logged and answered with a failure,
// which its one caller (the sign-out of an old login) ignores.
class notificationSettings {
public:
    notificationSettings();

    cookieStore cookies;
    Common common;
    std::shared_ptr<UserInfo> entityInfo;

    void unregisterPushToken(const std::shared_ptr<UserDetails> &user,
                             const platform::Resolver<platform::Json, HttpErrorHandler> &resolver);
};
