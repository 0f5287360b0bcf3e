#pragma once

#include "platform/core/Json.h"

#include <QList>
#include <QString>

#include <optional>

namespace platform {
class HtmlDocument;
}

// A comment's HTML as the site renders it, made usable away from the site: relative links and
// pictures point at the signed-in site, and on cloud sites the request's attachment pictures
// come as 90 × 90 pictures of the media service with the request's read token, and embedded
// attachments become plain links. The rules work on the parsed document, attribute by
// attribute, so a repeated link or a text that merely mentions an address is never touched
// twice or by mistake; only relative references are resolved: absolute addresses, "mailto:"
// links and fragments ("#...") stay as they are.
class CommentHtml {
public:
    struct Site {
        // The stored site address, and whether it is a cloud site.
        QString address;
        bool cloud = false;
        // The request's files at the media service (cloud sites only).
        std::optional<QList<platform::Json>> mediaFiles;
        std::optional<QString> endpointUrl;
        std::optional<QString> token;
        std::optional<QString> clientId;
    };

    CommentHtml() = delete;

    // Rewrites the document in place and returns the body's markup.
    static QString rewrite(platform::HtmlDocument &document, const Site &site);

    // Scheme, host and port of a site address: the base of a server site's root-relative
    // links. Empty when the address has no scheme or host.
    static QString originOf(const QString &siteAddress);
    // value resolved against base when it is a relative reference; nothing when it is empty,
    // a fragment or already absolute (any scheme), or base is no address.
    static std::optional<QString> resolvedOnSite(const QString &value, const QString &base);
    // The attachment id in an address holding "secure/attachment/<id>/": the text up to the
    // next "/"; nothing without it.
    static std::optional<QString> attachmentId(const QString &address);
    // The first entry of mediaFiles whose "attachmentId" equals id read as a whole number.
    static std::optional<platform::Json> matchingEntry(const std::optional<QList<platform::Json>> &mediaFiles,
                                                       const QString &id);
    // Whether the request's read token may go into the query of endpoint, the media service
    // the site names: only over https, or to the site's own origin.
    static bool takesReadToken(const QString &siteAddress, const QString &endpoint);
    // The media service's 90 × 90 picture of an entry; nothing without the media values, without
    // the entry's "attachmentMediaApiId", or where the endpoint may not take the token.
    static std::optional<QString> mediaAddress(const Site &site, const platform::Json &entry);
};
