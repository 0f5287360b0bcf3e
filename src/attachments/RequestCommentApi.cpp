#include "attachments/RequestCommentApi.h"

#include "platform/core/UrlBuilder.h"

using platform::Json;

RestPromise RequestCommentApi::postComment(QObject *context, const QString &issueIdOrKey, const QString &text) const
{
    Json body = Json::object();
    body.set("body", Json(text));
    body.set("public", Json(true));
    RestCall call(context, "POST",
                  platform::UrlBuilder(siteAddress())
                      .segments({QStringLiteral("rest"), QStringLiteral("servicedeskapi"), QStringLiteral("request"),
                                 issueIdOrKey, QStringLiteral("comment")})
                      .build());
    call.json(body);
    call.log(QStringLiteral("Send Comment Rest API :"), LogValue(call.request.url));
    call.successLogsAnswer = true;
    call.failureParameters = LogValue(body);
    if (siteAddress().trimmed().isEmpty() || issueIdOrKey.isEmpty())
        return RestPromise::rejected(refuse(call, QStringLiteral("The comment names no request or site")));
    return json(call);
}
