/*
 * Extends Qt's cookie jar with a filter on who may receive cookies, a change signal and conversion
 * to and from property maps. Lookups pass the installed judge first and then Qt's matching, while
 * changes go to Qt's storage and emit cookiesChanged() once they have taken effect. Export turns
 * the unexpired cookies into maps; import parses such maps, merges them into a copy of the stored
 * list and installs the result in one step.
 */
#include "platform/core/CookieJar.h"

#include <QDateTime>

#include <optional>

namespace platform {

namespace {

const QString kName = QStringLiteral("name");
const QString kValue = QStringLiteral("value");
const QString kDomain = QStringLiteral("domain");
const QString kHostOnly = QStringLiteral("hostOnly");
const QString kPath = QStringLiteral("path");
const QString kSecure = QStringLiteral("secure");
const QString kHttpOnly = QStringLiteral("httpOnly");
const QString kSameSite = QStringLiteral("sameSite");
const QString kExpires = QStringLiteral("expires");

// A session cookie has no date to compare, so it never counts as expired here. A date equal to now
// does.
bool isExpired(const QNetworkCookie &cookie)
{
    return !cookie.isSessionCookie() && cookie.expirationDate() <= QDateTime::currentDateTimeUtc();
}

QString sameSiteName(QNetworkCookie::SameSite policy)
{
    switch (policy) {
    case QNetworkCookie::SameSite::None: return QStringLiteral("None");
    case QNetworkCookie::SameSite::Lax: return QStringLiteral("Lax");
    case QNetworkCookie::SameSite::Strict: return QStringLiteral("Strict");
    case QNetworkCookie::SameSite::Default: break;
    }
    return QStringLiteral("Default");
}

// Reads the names sameSiteName() writes, in any letter case. A missing or unknown name becomes
// Default, so it does not make the import fail.
QNetworkCookie::SameSite sameSiteFrom(const QString &name)
{
    if (name.compare(u"None", Qt::CaseInsensitive) == 0)
        return QNetworkCookie::SameSite::None;
    if (name.compare(u"Lax", Qt::CaseInsensitive) == 0)
        return QNetworkCookie::SameSite::Lax;
    if (name.compare(u"Strict", Qt::CaseInsensitive) == 0)
        return QNetworkCookie::SameSite::Strict;
    return QNetworkCookie::SameSite::Default;
}

} // namespace

CookieJar::CookieJar(QObject *parent) : QNetworkCookieJar(parent) {}

QList<QNetworkCookie> CookieJar::cookiesForUrl(const QUrl &url) const
{
    // The judge is tested before the call because calling an empty std::function throws.
    if (recipients_ && !recipients_(url))
        return {};
    return QNetworkCookieJar::cookiesForUrl(url);
}

// Signals even when the new list equals the old one, as nothing is compared.
void CookieJar::setAllCookies(const QList<QNetworkCookie> &cookies)
{
    QNetworkCookieJar::setAllCookies(cookies);
    emit cookiesChanged();
}

// Clearing an empty jar stays silent, so listeners are not told of a change that did not happen.
void CookieJar::clear()
{
    if (QNetworkCookieJar::allCookies().isEmpty())
        return;
    QNetworkCookieJar::setAllCookies({});
    emit cookiesChanged();
}

// Replacing a stored cookie signals twice: once from deleteCookie(), which Qt calls to drop the
// old one, and once here for the new one.
bool CookieJar::insertCookie(const QNetworkCookie &cookie)
{
    if (cookie.name().isEmpty() || cookie.domain().isEmpty())
        return false;
    // An expired cookie only removes the one it replaces (through deleteCookie, which
    // reports that change itself) and gives false.
    if (!QNetworkCookieJar::insertCookie(cookie))
        return false;
    emit cookiesChanged();
    return true;
}

bool CookieJar::deleteCookie(const QNetworkCookie &cookie)
{
    if (!QNetworkCookieJar::deleteCookie(cookie))
        return false;
    emit cookiesChanged();
    return true;
}

int CookieJar::deleteCookies(const QUrl &url, const QByteArray &name)
{
    int removed = 0;
    // Removing is no sending: what the judge would hold back from url goes all the same.
    const QList<QNetworkCookie> matching = QNetworkCookieJar::cookiesForUrl(url);
    // The matches are a copy, so the jar can shrink during the walk. Cookies of one name can
    // differ in path or domain, so several may go, each with its own signal.
    for (const QNetworkCookie &cookie : matching)
        if (cookie.name() == name && deleteCookie(cookie))
            ++removed;
    return removed;
}

QVariantMap CookieJar::toMap(const QNetworkCookie &cookie)
{
    QVariantMap map;
    map.insert(kName, QString::fromLatin1(cookie.name()));
    map.insert(kValue, QString::fromLatin1(cookie.value()));
    // Qt marks a cookie of a whole domain by a leading dot. ".example.org" is stored as
    // "example.org" with hostOnly false, and "example.org" as itself with hostOnly true; without
    // the flag the two would look alike.
    QString domain = cookie.domain();
    const bool hostOnly = !domain.startsWith(u'.');
    if (!hostOnly)
        domain.remove(0, 1);
    map.insert(kDomain, domain);
    map.insert(kHostOnly, hostOnly);
    map.insert(kPath, cookie.path().isEmpty() ? QStringLiteral("/") : cookie.path());
    map.insert(kSecure, cookie.isSecure());
    map.insert(kHttpOnly, cookie.isHttpOnly());
    map.insert(kSameSite, sameSiteName(cookie.sameSitePolicy()));
    if (!cookie.isSessionCookie())
        map.insert(kExpires, cookie.expirationDate().toUTC().toString(Qt::ISODateWithMs));
    return map;
}

std::optional<QNetworkCookie> CookieJar::fromMap(const QVariantMap &map)
{
    const QByteArray name = map.value(kName).toString().toLatin1();
    QString domain = map.value(kDomain).toString();
    if (name.isEmpty() || domain.isEmpty())
        return std::nullopt;
    QNetworkCookie cookie(name, map.value(kValue).toString().toLatin1());
    if (domain.startsWith(u'.'))
        domain.remove(0, 1);
    // A map without the flag is read as host-only, the narrower reach, so a missing entry cannot
    // spread a cookie to subdomains.
    const bool hostOnly = map.value(kHostOnly, true).toBool();
    cookie.setDomain(hostOnly ? domain : u'.' + domain);
    const QString path = map.value(kPath).toString();
    cookie.setPath(path.isEmpty() ? QStringLiteral("/") : path);
    cookie.setSecure(map.value(kSecure).toBool());
    cookie.setHttpOnly(map.value(kHttpOnly).toBool());
    cookie.setSameSitePolicy(sameSiteFrom(map.value(kSameSite).toString()));
    if (map.contains(kExpires)) {
        // An unreadable date refuses the whole cookie; it is not kept as one without an expiry.
        const QDateTime expires = QDateTime::fromString(map.value(kExpires).toString(), Qt::ISODateWithMs);
        if (!expires.isValid())
            return std::nullopt;
        cookie.setExpirationDate(expires);
    }
    return cookie;
}

// Session cookies are exported too, just without "expires", so an import brings them back as
// session cookies.
QList<QVariantMap> CookieJar::exportCookies() const
{
    QList<QVariantMap> out;
    const QList<QNetworkCookie> cookies = QNetworkCookieJar::allCookies();
    for (const QNetworkCookie &cookie : cookies)
        if (!isExpired(cookie))
            out.append(toMap(cookie));
    return out;
}

// Works on a copy and installs it once, so listeners get one signal however many cookies come in.
// An expired entry is skipped and leaves a stored cookie of the same identity in place, unlike
// insertCookie(). If two maps share an identity, the later one wins and both are counted.
int CookieJar::importCookies(const QList<QVariantMap> &maps)
{
    QList<QNetworkCookie> cookies = QNetworkCookieJar::allCookies();
    int taken = 0;
    for (const QVariantMap &map : maps) {
        const std::optional<QNetworkCookie> cookie = fromMap(map);
        if (!cookie || isExpired(*cookie))
            continue;
        // Same identity as Qt's jar: name, domain and path; the imported one wins.
        cookies.removeIf([&](const QNetworkCookie &c) { return c.hasSameIdentifier(*cookie); });
        cookies.append(*cookie);
        ++taken;
    }
    if (taken > 0)
        setAllCookies(cookies);
    return taken;
}

} // namespace platform
