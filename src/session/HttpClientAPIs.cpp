#include "session/HttpClientAPIs.h"

#include "site/LogFile.h"
#include "platform/core/HtmlDocument.h"
#include "platform/core/UrlBuilder.h"

namespace {

QUrl addressUrl(const QString &address) { return address.trimmed().isEmpty() ? QUrl() : platform::UrlBuilder(address).build(); }

} // namespace

RestPromise HttpClientAPIs::requestJSON(QObject *context, const std::optional<QString> &address, const QByteArray &method,
                                        const platform::HttpHeaders &headers)
{
    if (!address)
        return RestPromise::resolved(platform::Json::array());
    cookies.restoreCookies();
    Call call;
    call.context = context;
    call.request = request(method, addressUrl(*address));
    call.request.headers = headers;
    call.logMessage = QStringLiteral("Details Rest API :");
    call.logValue = LogValue(*address);
    auto [promise, resolver] = RestPromise::pending();
    send(call, [request = call.request, resolver = resolver](const Outcome &outcome) {
        handleJSONResponse(request, outcome, resolver, QStringLiteral("======> Response Success Details Rest API:"));
    });
    return promise;
}

std::optional<platform::Json> HttpClientAPIs::pageMetaValues(const QByteArray &page, const QStringList &names)
{
    platform::Json values = platform::Json::object();
    if (page.trimmed().isEmpty())
        return values;
    const std::optional<platform::HtmlDocument> document = platform::HtmlDocument::parse(page);
    if (!document)
        return std::nullopt;
    for (const QString &name : names) {
        const std::optional<QString> content = document->headMetaContent(name);
        if (!content)
            continue;
        bool ok = false;
        const platform::Json parsed = platform::Json::parse(content->toUtf8(), &ok);
        values.set(name, ok && !parsed.isNull() ? parsed : platform::Json(*content));
    }
    return values;
}

RestPromise HttpClientAPIs::readPageMetaValues(QObject *context, const QString &address, const QByteArray &method,
                                               const platform::HttpHeaders &headers, const QStringList &names)
{
    cookies.restoreCookies();
    Call call;
    call.context = context;
    call.request = request(method, addressUrl(address));
    call.request.headers = headers;
    call.logMessage = QStringLiteral("Details Rest API :");
    call.logValue = LogValue(address);
    auto [promise, resolver] = RestPromise::pending();
    send(call, [request = call.request, resolver = resolver, names](const Outcome &outcome) {
        if (outcome.error) {
            rejectWith(resolver, request, failureValue(*outcome.error));
            return;
        }
        const platform::HttpResponse &response = *outcome.value;
        if (response.body.isEmpty() && response.status != 204 && response.status != 205) {
            platform::HttpFailure failure;
            failure.kind = platform::HttpFailure::Kind::ContentType;
            failure.message = QStringLiteral("The page is empty");
            failure.method = request.method;
            failure.requestUrl = request.url;
            failure.response = response;
            rejectWith(resolver, request, failureValue(failure));
            return;
        }
        const std::optional<platform::Json> values = pageMetaValues(response.body, names);
        if (!values) {
            const QString why = QStringLiteral("The answer is no HTML page");
            LogFile::shared().logExceptionBlock(QStringLiteral("Details Rest API Exception"), std::nullopt, std::nullopt,
                                                std::nullopt, LogValue(response), std::nullopt, why);
            platform::HttpFailure failure;
            failure.kind = platform::HttpFailure::Kind::ContentType;
            failure.message = why;
            failure.method = request.method;
            failure.requestUrl = request.url;
            failure.response = response;
            rejectWith(resolver, request, failureValue(failure));
            return;
        }
        resolver.fulfil(*values);
        logInfo(QStringLiteral("======> Get nFeed Token Cloud Success :"), LogValue(request));
    });
    return promise;
}
