#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Where a site's secrets may go: its origin, the scheme, host and port of the address the
// user typed or accepted. A site's answers may say where it lives below that origin (a
// context path), never move it to another scheme or host by themselves.
class SiteOrigin {
public:
    SiteOrigin() = delete;

    // Scheme and host compared without case, an absent port read as the scheme's own.
    static bool same(const QUrl &a, const QUrl &b);
    static bool same(const QString &a, const QString &b);
    // The same origin and the same path the site lives under (its context path, compared
    // without case or a trailing slash): one site of several that share a host.
    static bool sameSite(const QString &a, const QString &b);
    // "scheme://host[:port]" of an address, lower case; empty when it has no host.
    static QString of(const QString &address);

    struct Stored {
        QString address;
        // The site named another origin: nothing is stored until the user has chosen.
        bool ask = false;
    };
    // The site address to keep after probing probed, when the site names itself named:
    // probed's origin with named's path when both share an origin; probed itself when the
    // site names nothing usable (nothing, or an address with a user-info part); a question
    // when it names another origin.
    static Stored storedSite(const QString &probed, const std::optional<QString> &named);
};
