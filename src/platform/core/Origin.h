#pragma once

#include <QString>
#include <QUrl>

namespace platform {

// The one answer to "is this the site": an address's scheme, host and port, and nothing
// else of it. Every caller that decides where a secret, a page or a picture may go asks
// this, so two callers can never disagree on what the site is.
//
// The host is compared in its ASCII (punycode) form, lower case and without a trailing dot,
// so "DESK.example.com." is desk.example.com while a look-alike written with other scripts
// stays another host. An absent port reads as the scheme's own. An address that carries a
// user-info part ("https://desk.example.com@evil.test") is still judged by its real host, and
// says so through hasUserInfo(), since such an address is meant to be read as another.
class Origin {
public:
    Origin() = default;
    explicit Origin(const QUrl &url);
    // Text as typed or stored: trimmed, read tolerantly.
    explicit Origin(const QString &address);

    // A scheme and a host: only such an origin equals another.
    bool isValid() const { return !scheme_.isEmpty() && !host_.isEmpty(); }
    QString scheme() const { return scheme_; }
    // ASCII form, lower case, no trailing dot.
    QString host() const { return host_; }
    // The scheme's own port where the address gave none; -1 for a scheme without one.
    int port() const { return port_; }
    bool hasUserInfo() const { return userInfo_; }
    bool isSecure() const { return scheme_ == u"https"; }
    bool isWeb() const { return scheme_ == u"https" || scheme_ == u"http"; }

    // Same scheme, host and port; never true for an invalid origin.
    bool operator==(const Origin &other) const;
    bool operator!=(const Origin &other) const { return !(*this == other); }
    // The same host, whatever the scheme and port: the site's host over plain http is this.
    bool sameHost(const Origin &other) const;

    // Whether a cookie of cookieDomain (as a cookie holds it: a leading dot for one of a whole
    // domain, none for one of a single host) goes to this origin's host, the domain read in
    // the same ASCII, lower-case form without a trailing dot.
    bool receivesCookiesOf(const QString &cookieDomain) const;

    // "scheme://host[:port]", the port only where it is not the scheme's own; empty when
    // invalid. What a question shows the user: no user-info, path or query can disguise it.
    QString toString() const;

    static bool same(const QUrl &a, const QUrl &b) { return Origin(a) == Origin(b); }
    static bool same(const QString &a, const QString &b) { return Origin(a) == Origin(b); }
    // The scheme's own port (443, 80), -1 when it has none we know.
    static int defaultPort(const QString &scheme);

private:
    QString scheme_;
    QString host_;
    int port_ = -1;
    bool userInfo_ = false;
};

} // namespace platform
