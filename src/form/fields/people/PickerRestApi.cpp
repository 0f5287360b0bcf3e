#include "form/fields/people/PickerRestApi.h"

RestCall PickerRestApi::pickerCall(QObject *context, const QByteArray &method, const QUrl &url,
                                   const QString &logMessage, const QString &logAddress,
                                   const QString &successMessage)
{
    RestCall call(context, method, url);
    call.log(logMessage, LogValue(logAddress));
    call.successMessage = successMessage;
    return call;
}

LogValue PickerRestApi::withoutBody(const platform::HttpRequest &request)
{
    platform::HttpRequest shown;
    shown.method = request.method;
    shown.url = request.url;
    return LogValue(shown);
}

RestPromise PickerRestApi::send(RestCall call, const SentRequest &sent) const
{
    sent.attach(call);
    if (siteAddress().trimmed().isEmpty())
        return RestPromise::rejected(refuse(call, QStringLiteral("No site is stored to search")));
    if (!call.request.url.isValid())
        return RestPromise::rejected(refuse(call, QStringLiteral("The search's address cannot be built from these ids")));
    return json(call);
}
