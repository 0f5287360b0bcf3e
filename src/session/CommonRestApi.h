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
    // The same call to a typed address, before anyone has signed in there: its refusal is
    // of the address, never an ended session.
    RestPromise probeModels(QObject *context, const QString &siteAddress, const QString &label,
                            const platform::Json &body);

private:
    RestCall modelsCall(QObject *context, const QString &site, const QString &label,
                        const std::optional<platform::Json> &body) const;
};
