#include "site/JSONStringRequest.h"

#include "platform/core/UrlBuilder.h"

std::variant<platform::HttpRequest, platform::HttpFailure> JSONStringRequest::asURLRequest() const
{
    const QUrl parsed = url.trimmed().isEmpty() ? QUrl() : platform::UrlBuilder(url).build();
    if (!parsed.isValid() || parsed.host().isEmpty()) {
        platform::HttpFailure failure;
        failure.kind = platform::HttpFailure::Kind::Network;
        failure.networkError = QNetworkReply::ProtocolUnknownError;
        failure.message = QStringLiteral("Invalid URL: ") + url;
        failure.method = "POST";
        return failure;
    }
    platform::HttpRequest request;
    request.method = "POST";
    request.url = parsed;
    request.timeoutMs = 60000;
    request.body = platform::HttpRequest::Body::Raw;
    request.raw = jsonString.toUtf8();
    request.header("Content-Type", "application/json");
    // A later header of the same name replaces the earlier one rather than joining it.
    for (const auto &header : headers.value_or(platform::HttpHeaders())) {
        request.headers.removeIf([&](const auto &h) { return h.first.compare(header.first, Qt::CaseInsensitive) == 0; });
        request.headers.append(header);
    }
    return request;
}
