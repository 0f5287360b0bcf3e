#pragma once

#include "platform/core/Json.h"
#include "site/RestApi.h"

#include <QString>

#include <optional>

// The portal's aggregate "models" call, shared by the site, portal, request and details
// screens.
class CommonRestApi : public RestApi {
public:
    // POST site + "/rest/servicedesk/1/customer/models" with body as JSON (no body when
    // none); the stored site address when none is given. label names the calling screen
    // in the log.
    RestPromise postModels(QObject *context, const std::optional<QString> &siteAddress, const QString &label,
                           const std::optional<platform::Json> &body);
};
