#include "site/CookieStore.h"

#include "site/CoreDataStack.h"
#include "site/SavedSession.h"
#include "platform/core/AppSettings.h"
#include "platform/core/Clock.h"
#include "platform/core/CookieJar.h"
#include "platform/core/HttpClient.h"
#include "platform/core/Origin.h"
#include "platform/core/Services.h"
#include "platform/core/UserDefaults.h"

#include <QDateTime>
#include <QNetworkCookie>
#include <QUrl>
#include <QVariantList>

#include <algorithm>

namespace {
quint64 keptSessions = 0;
quint64 signOuts = 0;
}

CookieStore::CookieStore() = default;

quint64 CookieStore::sessionGeneration() { return keptSessions; }

quint64 CookieStore::signOutCount() { return signOuts; }

void CookieStore::noteSignOut() { ++signOuts; }

namespace {

// Replaces the kept list; the remember-me entry joins it where one is configured.
void keep(const QList<QNetworkCookie> &cookies, double expTime)
{
    const platform::Services &services = platform::Services::current();
    const std::shared_ptr<UserInfo> record = CoreDataStack().fetchOrCreate<UserInfo>();

    const platform::Origin site(record && record->url ? *record->url : QString());
    QVariantList list;
    QVariantMap last;   // of the last cookie that goes to the site itself
    const QDateTime now = services.clock ? services.clock->now() : QDateTime::currentDateTimeUtc();
    for (const QNetworkCookie &cookie : cookies) {
        // A lapsed cookie is nothing the site still honours, and a web page's store refuses it.
        if (!cookie.isSessionCookie() && cookie.expirationDate() <= now)
            continue;
        const QVariantMap map = platform::CookieJar::toMap(cookie);
        list.append(map);
        if (site.receivesCookiesOf(cookie.domain()))
            last = map;
    }

    // The remember-me cookie is a credential of the app's configuration, not of the user:
    // it is only sent when one is configured.
    const QString rememberMe = services.settings ? services.settings->rememberMeCookieValue() : QString();
    if (record && record->url && Common::isCloudSite(*record->url) && !rememberMe.isEmpty()) {
        QVariantMap entry;
        entry.insert(QStringLiteral("name"), CookieStore::rememberMeCookieName());
        entry.insert(QStringLiteral("value"), rememberMe);
        entry.insert(QStringLiteral("domain"), last.value(QStringLiteral("domain"), QString()).toString());
        entry.insert(QStringLiteral("hostOnly"), last.value(QStringLiteral("hostOnly"), true).toBool());
        entry.insert(QStringLiteral("path"), last.value(QStringLiteral("path"), QString()).toString());
        entry.insert(QStringLiteral("secure"), last.value(QStringLiteral("secure"), false).toBool());
        entry.insert(QStringLiteral("httpOnly"), last.value(QStringLiteral("httpOnly"), false).toBool());
        entry.insert(QStringLiteral("expires"),
                     now.toUTC().addSecs(qint64(expTime)).toString(Qt::ISODateWithMs));
        list.append(entry);
    }
    if (SavedSession *session = SavedSession::current())
        session->save(list);
}

} // namespace

void CookieStore::saveCookies(const QList<QNetworkCookie> &cookies)
{
    keep(cookies, ExpTime);
    ++keptSessions;
}

namespace {

void install(const QVariantList &stored)
{
    platform::HttpClient *http = platform::Services::current().http;
    if (!http)
        return;
    QList<QVariantMap> maps;
    maps.reserve(stored.size());
    for (const QVariant &element : stored) {
        if (element.typeId() != QMetaType::QVariantMap)
            return;   // a list we did not write: trust none of it
        maps.append(element.toMap());
    }
    // Each cookie goes back under the domain it came with; nothing is re-filed under the
    // site's address, so the identity service's cookies never reach the site and back.
    const QList<QNetworkCookie> live = http->cookieJar()->allCookies();
    maps.removeIf([&](const QVariantMap &map) {
        const std::optional<QNetworkCookie> cookie = platform::CookieJar::fromMap(map);
        return cookie && std::any_of(live.begin(), live.end(),
                                     [&](const QNetworkCookie &c) { return c.hasSameIdentifier(*cookie); });
    });
    http->cookieJar()->importCookies(maps);
}

void installKept()
{
    if (const std::optional<QVariantList> list = SavedSession::savedList())
        install(*list);
}

} // namespace

void CookieStore::restoreCookies()
{
    SavedSession *session = SavedSession::current();
    if (!session || !platform::Services::current().http)
        return;
    session->whenRead(session, &installKept);
}

void CookieStore::keepReplaced(const QList<QNetworkCookie> &cookies)
{
    const platform::Services &services = platform::Services::current();
    const std::optional<QVariantList> saved = SavedSession::savedList();
    if (cookies.isEmpty() || !saved)
        return;
    QList<QNetworkCookie> kept;
    for (const QVariant &element : *saved) {
        if (element.typeId() != QMetaType::QVariantMap)
            return;   // a list we did not write: leave it to restoreCookies to ignore
        const std::optional<QNetworkCookie> cookie = platform::CookieJar::fromMap(element.toMap());
        // The remember-me entry is the configuration's, added again by saveCookies.
        if (cookie && cookie->name() != rememberMeCookieName().toUtf8())
            kept.append(*cookie);
    }
    const platform::Clock *clock = services.clock;
    const QDateTime now = clock ? clock->now() : QDateTime::currentDateTimeUtc();
    // What lapsed since it was kept goes too (saveCookies drops it).

    for (const QNetworkCookie &cookie : cookies) {
        kept.removeIf([&](const QNetworkCookie &c) { return c.hasSameIdentifier(cookie); });
        if (cookie.isSessionCookie() || cookie.expirationDate() > now)
            kept.append(cookie);
    }
    // The same session with a rotated cookie (a refusal sets one too): no new session, or
    // a refused call would be taken for one sent with an older session and asked again
    // without end.
    keep(kept, ExpTime);
}

QList<QNetworkCookie> CookieStore::cookiesSetBy(const platform::HttpResponse &response, const QUrl &from)
{
    QList<QNetworkCookie> out;
    const platform::Origin sender(from);
    for (const auto &[name, value] : response.headers) {
        if (name.compare("Set-Cookie", Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray &line : value.split('\n')) {
            for (QNetworkCookie cookie : QNetworkCookie::parseCookies(line)) {
                cookie.normalize(from);
                // Read as a domain cookie: a host-only one names the sender's host itself.
                QString domain = cookie.domain();
                if (!domain.startsWith(u'.'))
                    domain.prepend(u'.');
                if (!sender.receivesCookiesOf(domain))
                    continue;
                out.append(cookie);
            }
        }
    }
    return out;
}

QList<QNetworkCookie> CookieStore::liveCookiesSetBy(const platform::HttpResponse &response, const QUrl &from)
{
    const platform::Clock *clock = platform::Services::current().clock;
    const QDateTime now = clock ? clock->now() : QDateTime::currentDateTimeUtc();
    QList<QNetworkCookie> live;
    for (const QNetworkCookie &cookie : cookiesSetBy(response, from))
        if (cookie.isSessionCookie() || cookie.expirationDate() > now)
            live.append(cookie);
    return live;
}
