/*
 * Both public calls build the same POST in modelsCall and hand it to json() for their promise.
 * They differ only in where the site address comes from and in whether the call counts as part of
 * a session.
 */
#include "session/CommonRestApi.h"

#include "platform/core/UrlBuilder.h"

RestCall CommonRestApi::modelsCall(QObject *context, const QString &site, const QString &label,
                                   const std::optional<platform::Json> &body) const
{
    const QString path = QStringLiteral("/rest/servicedesk/1/customer/models");
    RestCall call(context, "POST", platform::UrlBuilder(site).encodedPath(path).build());
    if (body)
        call.json(*body);
    call.log(QStringLiteral("Model Rest API ") + label + QStringLiteral(": "), LogValue(site + path));
    call.successMessage = QStringLiteral("======> Model Rest API Response Success ") + label + QStringLiteral(": ");
    return call;
}

RestPromise CommonRestApi::postModels(QObject *context, const std::optional<QString> &siteAddress, const QString &label,
                                      const std::optional<platform::Json> &body)
{
    // Only an absent address falls back to the stored one; an empty string is used as given.
    return json(modelsCall(context, siteAddress.value_or(this->siteAddress()), label, body));
}

RestPromise CommonRestApi::probeModels(QObject *context, const QString &siteAddress, const QString &label,
                                       const platform::Json &body)
{
    RestCall call = modelsCall(context, siteAddress, label, body);
    // Must be set before json() takes the call, since modelsCall leaves the default in place.
    call.withSession = false;
    return json(call);
}
