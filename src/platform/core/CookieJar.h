#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace platform {

// The cookies of the HTTP client. Matching is Qt's (RFC 6265 domain and path rules: a
// cookie set without a Domain goes back only to the host that set it). Cookies can be
// exported and imported as property maps, so they can be kept between runs; the values
// are secrets and are never logged.
//
// Qt's matching ignores the port and the scheme of an address, and a cookie of a whole domain
// goes to every host under it: the session would go to the site's host on any port, over plain
// http, or to another tenant of the same cloud. So the layer that knows whose session the jar
// holds installs a judge of recipients, and no cookie goes to an address it refuses, whoever
// asks: a request, a redirect's next leg, or a caller building a header of its own.
class CookieJar : public QNetworkCookieJar {
    Q_OBJECT
public:
    using Recipients = std::function<bool(const QUrl &url)>;

    explicit CookieJar(QObject *parent = nullptr);

    // Without a judge, Qt's host and path matching alone decides.
    void setRecipients(Recipients judge) { recipients_ = std::move(judge); }
    bool hasRecipients() const { return bool(recipients_); }
    // Qt's matches, and none at all for an address the judge refuses.
    QList<QNetworkCookie> cookiesForUrl(const QUrl &url) const override;

    QList<QNetworkCookie> allCookies() const { return QNetworkCookieJar::allCookies(); }
    void setAllCookies(const QList<QNetworkCookie> &cookies);
    void clear();

    QList<QNetworkCookie> cookiesFor(const QUrl &url) const { return cookiesForUrl(url); }

    // Adds or replaces (same name, domain and path) one cookie. A cookie without a domain is
    // refused: it could never be matched. An expired cookie removes the one it replaces.
    bool insertCookie(const QNetworkCookie &cookie) override;
    bool deleteCookie(const QNetworkCookie &cookie) override;
    // Removes every cookie of that name that would be sent to url; returns how many.
    int deleteCookies(const QUrl &url, const QByteArray &name);

    // One map per live cookie: "name", "value" (strings; the bytes as Latin-1), "domain"
    // (without a leading dot), "hostOnly", "path", "secure", "httpOnly", "sameSite"
    // ("Default", "None", "Lax", "Strict") and "expires" (ISO 8601 UTC, absent for a
    // session cookie).
    QList<QVariantMap> exportCookies() const;
    // Adds the cookies of such maps; entries without a name or domain, or expired, are
    // skipped. Returns how many were taken.
    int importCookies(const QList<QVariantMap> &maps);

    static QVariantMap toMap(const QNetworkCookie &cookie);
    static std::optional<QNetworkCookie> fromMap(const QVariantMap &map);

signals:
    // Any change of the stored cookies, from a site or from the app.
    void cookiesChanged();

private:
    Recipients recipients_;
};

} // namespace platform
