#pragma once

#include "platform/core/HttpTypes.h"
#include "site/Common.h"

#include <QList>
#include <QNetworkCookie>
#include <QString>
#include <QVariantMap>

// Keeps the session's cookies between runs, in the keyring (SavedSession, not a file): one
// property map per cookie (the HTTP client's cookie jar format), in the order handed over,
// and on cloud sites the remember-me cookie after them. Restoring puts them back into the
// HTTP client's cookie jar, each under its own domain, so a cookie goes only to the hosts
// that set it. The values are secrets: they live only in the keyring, in memory and in the
// jar, never in a file or the log; "savedCookies" is where older versions left them.
class CookieStore {
public:
    static constexpr double defaultExpTime = 31536000;  // 365 days

    CookieStore();

    double ExpTime = defaultExpTime;
    Common common;

    // Installs the stored list. A stored list of which any element is not a property map
    // is ignored whole; a map that no longer forms a cookie (or has expired) is skipped. A
    // cookie the jar holds already (same name, domain and path) stays as it is: the site
    // may have replaced it since the list was saved (a refreshed session, a rotated token).
    void restoreCookies();
    // Replaces the stored list.
    void saveCookies(const QList<QNetworkCookie> &cookies);
    // Brings a kept session up to date with the cookies an answer set: each replaces the
    // stored one of the same identity or joins the list, and expired ones leave it. Does
    // nothing while no session is kept.
    void keepReplaced(const QList<QNetworkCookie> &cookies);

    // The cookies an answer sets, each under the domain it may have (the host that set it
    // when it names none); cookies for other domains are dropped, as a browser drops them.
    static QList<QNetworkCookie> cookiesSetBy(const platform::HttpResponse &response, const QUrl &from);
    // Those of them still alive: a cookie sent only to expire an old one proves no session.
    static QList<QNetworkCookie> liveCookiesSetBy(const platform::HttpResponse &response, const QUrl &from);

    // Counts the sessions kept in this run: each save of a new list is a new session. A
    // call remembers the one it went out with, so that a refusal can tell an ended session
    // from one that has been renewed since.
    static quint64 sessionGeneration();
    // Counts the sign-outs of this run. A call or sign-in that began before one never goes
    // out after it, and nothing it brings back is kept.
    static quint64 signOutCount();
    static void noteSignOut();

    static QString storageKey() { return QStringLiteral("savedCookies"); }
    static QString rememberMeCookieName() { return QStringLiteral("seraph.rememberme.cookie"); }
};
