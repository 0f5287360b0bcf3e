#pragma once

#include "platform/core/Json.h"
#include "site/RestPromise.h"

#include <QObject>
#include <QString>

// The calls of a customer's account before sign-in: sign-up and password reset. Each is
// a POST of a JSON object to an address built by the caller and used as it stands; the
// saved cookies are put back first. Only a 2xx answer whose body is JSON succeeds (an
// empty one with 204 or 205, as null); anything else rejects with the failure, which is
// logged with the body sent, its "password" left out.
class AccountRestApi {
public:
    AccountRestApi() = delete;

    static RestPromise postJSON(QObject *context, const QString &address, const platform::Json &body,
                                const QString &logMessage);

    // body without its "password" member, for the log.
    static platform::Json withoutPassword(const platform::Json &body);
};
