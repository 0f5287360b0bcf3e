#include "details/DetailApi.h"

RestCall DetailApi::detailsCall(QObject *context, const QByteArray &method, const QUrl &url)
{
    RestCall call(context, method, url);
    call.successMessage = QStringLiteral("======> Response Success Details Rest API:");
    return call;
}
