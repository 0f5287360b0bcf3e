#include "form/engine/EditRequestApi.h"

#include "platform/core/UrlBuilder.h"

using platform::Json;
using platform::UrlBuilder;

RestPromise EditRequestApi::getEditCreatemeta(QObject *context, const QString &issueKey, const SentRequest &sent) const
{
    const QString site = siteAddress();
    RestCall call(context, "GET",
                  UrlBuilder(site).segments({QStringLiteral("rest"), QStringLiteral("jsdutils"), QStringLiteral("1.0"), QStringLiteral("issue"), issueKey, QStringLiteral("createmeta")}).build());
    call.log(QStringLiteral("Edit Requesr Meta Rest API : "), LogValue(call.request.url));
    call.successMessage = QStringLiteral("======> Edit Requesr Meta API Response Success: ");
    call.successLogsAnswer = true;
    sent.attach(call);
    return RestApi::json(call);
}

RestPromise EditRequestApi::getFieldConfigurations(QObject *context, const QString &issueKey, const QString &user,
                                                   const QStringList &fields, const SentRequest &sent) const
{
    const QString site = siteAddress();
    RestCall call(context, "POST", UrlBuilder(site).segments({QStringLiteral("rest"), QStringLiteral("jsdutils"), QStringLiteral("1.0"), QStringLiteral("issue")}).build());
    Json body = Json::object();
    body.set("issueKey", Json(issueKey));
    body.set("user", Json(user));
    body.set("fields", Json::fromStringList(fields));
    call.json(body);
    call.log(QStringLiteral("Edit Request Field Configurations Rest API : "), LogValue(call.request.url));
    call.successMessage = QStringLiteral("======> Refined Theme API Response Success: ");
    call.successLogsAnswer = true;
    sent.attach(call);
    return RestApi::json(call);
}
