#include "site/RestCall.h"

RestCall::RestCall(QObject *context, const QByteArray &method, const QUrl &url) : context(context)
{
    request.method = method;
    request.url = url;
}

RestCall &RestCall::json(const platform::Json &body)
{
    request.body = platform::HttpRequest::Body::Json;
    request.json = body;
    return *this;
}

RestCall &RestCall::form(const QList<QPair<QString, QString>> &fields)
{
    request.body = platform::HttpRequest::Body::Form;
    request.form = fields;
    return *this;
}

RestCall &RestCall::headers(const platform::HttpHeaders &headers)
{
    request.headers = headers;
    return *this;
}

RestCall &RestCall::log(const QString &message, const std::optional<LogValue> &value)
{
    logMessage = message;
    logValue = value;
    return *this;
}

RestCall &RestCall::anyStatus()
{
    request.acceptStatus = [](int) { return true; };
    return *this;
}

RestCall &RestCall::toService()
{
    toOwnToken = true;
    restoresCookies = false;
    cookies = Cookies::CallerSaves;
    request.usesCookies = false;
    return *this;
}

HttpErrorHandler::SentTo RestCall::sentTo() const
{
    using SentTo = HttpErrorHandler::SentTo;
    if (toOwnToken)
        return SentTo::Service;
    return withSession ? SentTo::SiteWithSession : SentTo::SiteWithoutSession;
}
