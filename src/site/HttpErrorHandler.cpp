#include "site/HttpErrorHandler.h"

using platform::HttpFailure;

QString HttpErrorHandler::messageKey(const HttpFailure &failure)
{
    switch (failure.kind) {
    case HttpFailure::Kind::TimedOut:
        return QStringLiteral("httpErrorTimedOut");
    case HttpFailure::Kind::Cancelled:
        return QStringLiteral("httpErrorCancelled");
    case HttpFailure::Kind::Status:
        return QStringLiteral("httpErrorStatus");
    case HttpFailure::Kind::ContentType:
        return QStringLiteral("httpErrorContentType");
    case HttpFailure::Kind::TooLarge:
        return QStringLiteral("httpErrorTooLarge");
    case HttpFailure::Kind::Network:
        break;
    }
    switch (failure.networkError) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return QStringLiteral("httpErrorNoConnection");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("httpErrorSecureConnection");
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("httpErrorRedirectRefused");
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("httpErrorRedirectLoop");
    default:
        return QStringLiteral("httpErrorNetwork");
    }
}

HttpErrorHandler HttpErrorHandler::fromFailure(const HttpFailure &failure, const Localizer &localize)
{
    HttpErrorHandler error;
    const bool answered = failure.response.status > 0;
    if (answered)
        error.statusCode = failure.response.status;

    const QString key = messageKey(failure);
    QString text = localize ? localize(key) : key;
    if (text.isEmpty() || text == key)
        text = failure.message;
    else if (text.contains(u"%1"))
        text = text.arg(failure.response.status);
    error.httpErrorMassage = text;

    error.errorRecieved = QVariant::fromValue(failure);
    if (answered)
        error.responseHeader = failure.response.headerMap();
    if (!failure.response.body.isEmpty())
        error.json = failure.response.body;
    return error;
}

HttpErrorHandler HttpErrorHandler::fromOtherError(const QVariant &error, const QString &description)
{
    HttpErrorHandler handler;
    handler.httpErrorMassage = description;
    handler.errorRecieved = error;
    return handler;
}

platform::Json HttpErrorHandler::bodyJson(bool *ok) const
{
    if (!json) {
        if (ok)
            *ok = false;
        return {};
    }
    return platform::Json::parse(*json, ok);
}

std::optional<HttpFailure> HttpErrorHandler::httpFailure() const
{
    if (errorRecieved.metaType() != QMetaType::fromType<HttpFailure>())
        return std::nullopt;
    return errorRecieved.value<HttpFailure>();
}

bool HttpErrorHandler::isEmpty() const
{
    return !statusCode && !httpErrorMassage && !errorRecieved.isValid() && !responseHeader && !json;
}

bool HttpErrorHandler::outcomeUnknown() const
{
    if (!statusCode)
        return true;
    const std::optional<HttpFailure> failure = httpFailure();
    if (!failure || redirectRefused())
        return false;
    return failure->kind != HttpFailure::Kind::Status && failure->kind != HttpFailure::Kind::ContentType;
}

bool HttpErrorHandler::redirectRefused() const
{
    const std::optional<HttpFailure> failure = httpFailure();
    return statusCode && failure && failure->kind == HttpFailure::Kind::Network
           && failure->networkError == QNetworkReply::InsecureRedirectError;
}
