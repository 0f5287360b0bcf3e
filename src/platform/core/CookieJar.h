#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QUrl>
#include <QVariantMap>

#include <optional>

namespace platform {

// The cookies of the HTTP client. Matching is Qt's (RFC 6265 domain and path rules: a
// cookie set without a Domain goes back only to the host that set it). Cookies can be
// exported and imported as property maps, so they can be kept between runs; the values
// are secrets and are never logged.
class CookieJar : public QNetworkCookieJar {
    Q_OBJECT
public:
    explicit CookieJar(QObject *parent = nullptr);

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
};

} // namespace platform
