/*
 * Sends generic requests through the RestApi base and picks named meta values out of HTML.
 * requestJSON passes the answer on as JSON; readPageMetaValues has page() deliver a parsed
 * document and reduces it with documentMetaValues, the same function pageMetaValues uses on bytes
 * already at hand.
 */
#include "session/HttpClientAPIs.h"

#include "platform/core/HtmlDocument.h"
#include "platform/core/UrlBuilder.h"

namespace {

// A blank address becomes an empty QUrl without going through UrlBuilder. Unlike an absent one in
// requestJSON, it still makes a call.
QUrl httpClientAPIsAddressUrl(const QString &address) { return address.trimmed().isEmpty() ? QUrl() : platform::UrlBuilder(address).build(); }

} // namespace

RestPromise HttpClientAPIs::requestJSON(QObject *context, const std::optional<QString> &address, const QByteArray &method,
                                        const platform::HttpHeaders &headers)
{
    if (!address)
        return RestPromise::resolved(platform::Json::array());
    RestCall call(context, method, httpClientAPIsAddressUrl(*address));
    call.headers(headers).log(QStringLiteral("Details Rest API :"), LogValue(*address));
    call.successMessage = QStringLiteral("======> Response Success Details Rest API:");
    return json(call);
}

std::optional<platform::Json> HttpClientAPIs::pageMetaValues(const QByteArray &page, const QStringList &names)
{
    platform::Json values = platform::Json::object();
    // A blank page counts as one without the names and gives an empty object; only a failed parse
    // gives nothing.
    if (page.trimmed().isEmpty())
        return values;
    const std::optional<platform::HtmlDocument> document = platform::HtmlDocument::parse(page);
    if (!document)
        return std::nullopt;
    return documentMetaValues(*document, names);
}

platform::Json HttpClientAPIs::documentMetaValues(const platform::HtmlDocument &document, const QStringList &names)
{
    platform::Json values = platform::Json::object();
    for (const QString &name : names) {
        const std::optional<QString> content = document.headMetaContent(name);
        // A name the head lacks is left out of the object, not set to null.
        if (!content)
            continue;
        bool ok = false;
        const platform::Json parsed = platform::Json::parse(content->toUtf8(), &ok);
        // The content 12 becomes a number and {"a":1} an object, while plain words fail to parse
        // and null stays the text "null".
        values.set(name, ok && !parsed.isNull() ? parsed : platform::Json(*content));
    }
    return values;
}

RestPromise HttpClientAPIs::readPageMetaValues(QObject *context, const QString &address, const QByteArray &method,
                                               const platform::HttpHeaders &headers, const QStringList &names)
{
    RestCall call(context, method, httpClientAPIsAddressUrl(address));
    call.headers(headers).log(QStringLiteral("Details Rest API :"), LogValue(address));
    call.successMessage = QStringLiteral("======> Get nFeed Token Cloud Success :");
    call.exceptionTitle = QStringLiteral("Details Rest API Exception");
    call.exceptionFile = QStringLiteral("detailApi");
    // names is captured by value because the answer can arrive after this function has returned.
    return page(call, [names](const platform::HtmlDocument &document) -> std::optional<platform::Json> {
        return documentMetaValues(document, names);
    });
}
