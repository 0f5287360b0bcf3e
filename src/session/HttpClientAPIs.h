#pragma once

#include "platform/core/HttpTypes.h"
#include "site/RestApi.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Two generic calls: a JSON request of any method (the add-ons' cloud services, with their
// "authorization: JWT ..." header), and the read of named <meta> values of a page (the
// add-on token "jwtToken").
class HttpClientAPIs : public RestApi {
public:
    // No address: an empty array at once, nothing sent.
    RestPromise requestJSON(QObject *context, const std::optional<QString> &address, const QByteArray &method,
                            const platform::HttpHeaders &headers = {});
    // A JSON object of name -> value for every name whose <meta name=...> the page's head
    // holds: the content as JSON when it reads as a JSON value other than null, else as text.
    RestPromise readPageMetaValues(QObject *context, const QString &address, const QByteArray &method,
                                   const platform::HttpHeaders &headers, const QStringList &names);

    // The object above, from a page's bytes; nothing when they are no HTML document.
    static std::optional<platform::Json> pageMetaValues(const QByteArray &page, const QStringList &names);
    static platform::Json documentMetaValues(const platform::HtmlDocument &document, const QStringList &names);
};
