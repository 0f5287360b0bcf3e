// A comment's HTML as a site renders it, rewritten for a server site and for a cloud site
// with the request's media files. Input: the comment's markup.
#include "FuzzSupport.h"

#include "details/CommentHtml.h"
#include "platform/core/HtmlDocument.h"
#include "platform/core/Json.h"

using platform::Json;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray markup = fuzz::bytes(data, size);
    CommentHtml::Site server{QStringLiteral("https://desk.example.com/jira"), false, {}, {}, {}, {}};
    CommentHtml::Site cloud{QStringLiteral("https://desk.atlassian.example"), true,
                            QList<Json>{Json::object()
                                            .set("attachmentId", Json(10001))
                                            .set("attachmentMediaApiId", Json("f00d-cafe"))},
                            QStringLiteral("https://media.example.com"), QStringLiteral("token"), QStringLiteral("client")};
    for (const CommentHtml::Site &site : {server, cloud}) {
        std::optional<platform::HtmlDocument> document = platform::HtmlDocument::parseFragment(markup);
        if (document)
            (void)CommentHtml::rewrite(*document, site);
    }
    const QString text = QString::fromUtf8(markup);
    (void)CommentHtml::attachmentId(text);
    (void)CommentHtml::resolvedOnSite(text, server.address);
    (void)CommentHtml::originOf(text);
    return 0;
}
