#include "session/CommonRestApi.h"

#include "platform/core/UrlBuilder.h"

RestPromise CommonRestApi::postModels(QObject *context, const std::optional<QString> &siteAddress, const QString &label,
                                      const std::optional<platform::Json> &body)
{
    const QString site = siteAddress.value_or(this->siteAddress());
    const QString path = QStringLiteral("/rest/servicedesk/1/customer/models");
    RestCall call(context, "POST", platform::UrlBuilder(site).encodedPath(path).build());
    if (body)
        call.json(*body);
    call.log(QStringLiteral("Model Rest API ") + label + QStringLiteral(": "), LogValue(site + path));
    call.successMessage = QStringLiteral("======> Model Rest API Response Success ") + label + QStringLiteral(": ");
    return json(call);
}
