#pragma once

#include "site/Common.h"

#include <QList>
#include <QNetworkCookie>
#include <QString>
#include <QVariantMap>

// Keeps the session's cookies between runs, in the user default "savedCookies": one
// property map per cookie (the HTTP client's cookie jar format), in the order handed over,
// and on cloud sites the remember-me cookie after them. Restoring puts them back into the
// HTTP client's cookie jar, each under its own domain, so a cookie goes only to the hosts
// that set it. The values are secrets: they live only in the owner-only defaults file and
// in the jar, never in the log.
class CookieStore {
public:
    static constexpr double defaultExpTime = 31536000;  // 365 days

    CookieStore();

    double ExpTime = defaultExpTime;
    Common common;

    // Installs the stored list. A stored list of which any element is not a property map
    // is ignored whole; a map that no longer forms a cookie (or has expired) is skipped.
    void restoreCookies();
    // Replaces the stored list.
    void saveCookies(const QList<QNetworkCookie> &cookies);

    static QString storageKey() { return QStringLiteral("savedCookies"); }
    static QString rememberMeCookieName() { return QStringLiteral("seraph.rememberme.cookie"); }
};
