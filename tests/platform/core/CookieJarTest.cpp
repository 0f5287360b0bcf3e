/*
 * Checks which cookies CookieJar hands out for an address and how they are stored, exported,
 * imported and removed. Cookies enter as parsed Set-Cookie headers, as maps from an earlier export
 * or one at a time, and the tests read them back mostly through cookiesFor. Changes are announced
 * by a signal, and an optional judge of recipients can hold cookies back from addresses that would
 * otherwise match.
 */
#include "platform/core/CookieJar.h"

#include <QDateTime>
#include <QSignalSpy>

#include <gtest/gtest.h>

using platform::CookieJar;

namespace {

// Strict mode makes a mistyped address invalid where the tolerant mode would quietly repair it.
QUrl url(const char *text) { return QUrl::fromEncoded(text, QUrl::StrictMode); }

// Stores the cookies of a Set-Cookie header the way the network stack does.
void receive(CookieJar &jar, const char *from, const QByteArray &setCookie)
{
    // The address matters as well as the header: a cookie that names no Domain is tied to the host
    // it came from.
    jar.setCookiesFromUrl(QNetworkCookie::parseCookies(setCookie), url(from));
}

// Returns the names sorted, so the order in which the jar lists cookies does not matter. Expected
// lists must therefore be in alphabetical order.
QStringList namesFor(const CookieJar &jar, const char *to)
{
    QStringList names;
    const QList<QNetworkCookie> cookies = jar.cookiesFor(url(to));
    for (const QNetworkCookie &c : cookies)
        names.append(QString::fromLatin1(c.name()));
    names.sort();
    return names;
}

TEST(CookieJarTest, CookiesGoOnlyToTheHostsAndPathsTheyBelongTo)
{
    // Each cookie is limited in a different way: to one host, to a domain, to a path or to https.
    // The last claims a domain its sender does not belong to.
    CookieJar jar;
    receive(jar, "http://portal.example.com/login", "host=1; Path=/");
    receive(jar, "http://portal.example.com/login", "wide=2; Domain=example.com; Path=/");
    receive(jar, "http://portal.example.com/app/x", "deep=3; Path=/app");
    receive(jar, "https://portal.example.com/", "safe=4; Secure; Path=/");
    receive(jar, "http://portal.example.com/", "foreign=5; Domain=other.org");  // refused

    struct Case {
        const char *url;
        QStringList names;
    };
    // Ports play no part, so port 9000 gets the same cookies as port 80. The path /app covers
    // /app/y but not /application, because a match must end at a slash. A subdomain gets wide,
    // which names a Domain, but not host, which does not. The host example.com.evil.org contains
    // the domain without ending in it and gets nothing.
    const std::vector<Case> cases = {
        {"http://portal.example.com/", {QStringLiteral("host"), QStringLiteral("wide")}},
        {"http://portal.example.com:9000/app/y", {QStringLiteral("deep"), QStringLiteral("host"), QStringLiteral("wide")}},
        {"https://portal.example.com/", {QStringLiteral("host"), QStringLiteral("safe"), QStringLiteral("wide")}},
        {"http://sub.portal.example.com/", {QStringLiteral("wide")}},
        {"http://www.example.com/app/", {QStringLiteral("wide")}},
        {"http://portal.example.com/application", {QStringLiteral("host"), QStringLiteral("wide")}},
        {"http://other.org/", {}},
        {"http://example.com.evil.org/", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(namesFor(jar, c.url), c.names);
    }
}

TEST(CookieJarTest, ExportAndImportKeepEveryProperty)
{
    CookieJar jar;
    // The value holds %3D and a plus sign to show that it passes through unchanged: decoding
    // either would send the site a different session id.
    receive(jar, "http://127.0.0.1:8080/", "sid=abc%3D+1; Path=/; HttpOnly; SameSite=Lax");
    receive(jar, "https://portal.example.com/", "pref=dark; Domain=example.com; Path=/app; Secure; "
                                                "Expires=Wed, 01 Jan 2042 10:00:00 GMT");
    // Already expired on arrival, so it is not stored and the export holds two cookies.
    receive(jar, "http://127.0.0.1:8080/", "gone=1; Path=/; Expires=Thu, 01 Jan 1970 00:00:01 GMT");

    const QList<QVariantMap> exported = jar.exportCookies();
    ASSERT_EQ(exported.size(), 2);
    QVariantMap sid, pref;
    // Exactly two entries were asserted above, so the one not named sid is taken to be pref.
    for (const QVariantMap &m : exported)
        (m.value(QStringLiteral("name")) == QStringLiteral("sid") ? sid : pref) = m;
    EXPECT_EQ(sid.value(QStringLiteral("value")).toString(), QStringLiteral("abc%3D+1"));
    EXPECT_EQ(sid.value(QStringLiteral("domain")).toString(), QStringLiteral("127.0.0.1"));
    // The flag has to travel with the cookie, because the domain text alone does not tell whether
    // subdomains may receive it too.
    EXPECT_TRUE(sid.value(QStringLiteral("hostOnly")).toBool());
    EXPECT_TRUE(sid.value(QStringLiteral("httpOnly")).toBool());
    EXPECT_FALSE(sid.value(QStringLiteral("secure")).toBool());
    EXPECT_EQ(sid.value(QStringLiteral("sameSite")).toString(), QStringLiteral("Lax"));
    EXPECT_FALSE(sid.contains(QStringLiteral("expires"))) << "a session cookie has no expiry";
    EXPECT_EQ(pref.value(QStringLiteral("domain")).toString(), QStringLiteral("example.com"));
    EXPECT_FALSE(pref.value(QStringLiteral("hostOnly")).toBool());
    EXPECT_EQ(pref.value(QStringLiteral("path")).toString(), QStringLiteral("/app"));
    EXPECT_TRUE(pref.value(QStringLiteral("secure")).toBool());
    EXPECT_EQ(pref.value(QStringLiteral("expires")).toString(), QStringLiteral("2042-01-01T10:00:00.000Z"));

    CookieJar restored;
    EXPECT_EQ(restored.importCookies(exported), 2);
    EXPECT_EQ(restored.exportCookies().size(), 2);
    // Comparing whole maps also catches a property that appears only after the import, such as an
    // expiry on the session cookie.
    for (const QVariantMap &m : restored.exportCookies())
        EXPECT_EQ(m, m.value(QStringLiteral("name")) == QStringLiteral("sid") ? sid : pref);
    // Matching works on the imported cookies as on the received ones.
    EXPECT_EQ(namesFor(restored, "http://127.0.0.1:9999/x"), QStringList{QStringLiteral("sid")});
    // Hosts are compared by name and not by the machine they lead to, so localhost does not get a
    // cookie of 127.0.0.1.
    EXPECT_EQ(namesFor(restored, "http://localhost:8080/"), QStringList{});
    EXPECT_EQ(namesFor(restored, "https://www.example.com/app/z"), QStringList{QStringLiteral("pref")});
    EXPECT_EQ(namesFor(restored, "http://www.example.com/app/z"), QStringList{}) << "Secure stays secure";
}

TEST(CookieJarTest, ImportSkipsBrokenAndExpiredEntriesAndReplacesSameCookie)
{
    CookieJar jar;
    receive(jar, "http://h.example/", "sid=old; Path=/");
    // Worked out from the current time, so the entry is expired whenever the test runs.
    const QString past = QDateTime::currentDateTimeUtc().addDays(-1).toString(Qt::ISODate);
    const QList<QVariantMap> maps = {
        {{QStringLiteral("name"), QStringLiteral("sid")}, {QStringLiteral("value"), QStringLiteral("new")},
         {QStringLiteral("domain"), QStringLiteral("h.example")}, {QStringLiteral("path"), QStringLiteral("/")}},
        {{QStringLiteral("value"), QStringLiteral("nameless")}, {QStringLiteral("domain"), QStringLiteral("h.example")}},
        {{QStringLiteral("name"), QStringLiteral("nowhere")}, {QStringLiteral("value"), QStringLiteral("x")}},
        {{QStringLiteral("name"), QStringLiteral("stale")}, {QStringLiteral("domain"), QStringLiteral("h.example")},
         {QStringLiteral("expires"), past}},
        {{QStringLiteral("name"), QStringLiteral("garbled")}, {QStringLiteral("domain"), QStringLiteral("h.example")},
         {QStringLiteral("expires"), QStringLiteral("soon")}},
    };
    // Only the first map counts. The others lack a name, lack a domain, have expired or carry an
    // unreadable expiry, which is refused and not taken as a session cookie.
    EXPECT_EQ(jar.importCookies(maps), 1);
    const QList<QNetworkCookie> cookies = jar.cookiesFor(url("http://h.example/"));
    // Name, domain and path are the same as those of the received sid, so the import replaces it
    // and does not add a second one.
    ASSERT_EQ(cookies.size(), 1);
    EXPECT_EQ(cookies.first().value(), "new");
}

TEST(CookieJarTest, InsertDeleteAndClearReportChanges)
{
    CookieJar jar;
    QSignalSpy changed(&jar, &CookieJar::cookiesChanged);

    QNetworkCookie cookie("token", "t1");
    cookie.setDomain(QStringLiteral("h.example"));
    cookie.setPath(QStringLiteral("/"));
    EXPECT_TRUE(jar.insertCookie(cookie));
    QNetworkCookie noDomain("lost", "x");
    EXPECT_FALSE(jar.insertCookie(noDomain)) << "a cookie without a domain can never be sent";
    // Still one: the refused insert announced nothing.
    EXPECT_EQ(changed.count(), 1);

    // Name, domain and path must all match the stored cookie for the expired one to remove it.
    receive(jar, "http://h.example/", "token=t1; Path=/; Expires=Thu, 01 Jan 1970 00:00:01 GMT");
    EXPECT_TRUE(jar.allCookies().isEmpty()) << "an expired cookie from the site deletes it";
    EXPECT_EQ(changed.count(), 2);

    receive(jar, "http://h.example/", "a=1; Path=/");
    receive(jar, "http://h.example/", "b=2; Path=/");
    EXPECT_EQ(jar.deleteCookies(url("http://h.example/"), "a"), 1);
    EXPECT_EQ(namesFor(jar, "http://h.example/"), QStringList{QStringLiteral("b")});
    // Receiving a and b and deleting a were changes as well; the count restarts so that it shows
    // clear() alone.
    changed.clear();
    jar.clear();
    EXPECT_TRUE(jar.allCookies().isEmpty());
    EXPECT_EQ(changed.count(), 1);
    jar.clear();
    EXPECT_EQ(changed.count(), 1) << "clearing an empty jar changes nothing";
}

} // namespace

// The judge of recipients holds every cookie back from an address it refuses, whatever Qt's
// matching says; removing cookies is no sending and still finds those held back.
TEST(CookieJarTest, AJudgeOfRecipientsHoldsCookiesBackFromWhatItRefuses)
{
    CookieJar jar;
    receive(jar, "http://portal.example.com/", "host=1; Path=/");
    receive(jar, "http://portal.example.com/", "wide=2; Domain=example.com; Path=/");
    QList<QUrl> asked;
    // port(80) returns 80 for an address that names no port, so the plain portal address passes
    // while :9000 is refused.
    jar.setRecipients([&asked](const QUrl &to) {
        asked.append(to);
        return to.port(80) == 80 && to.host() == u"portal.example.com";
    });
    ASSERT_TRUE(jar.hasRecipients());

    EXPECT_EQ(namesFor(jar, "http://portal.example.com/"), (QStringList{QStringLiteral("host"), QStringLiteral("wide")}));
    // Without the judge both cookies would go to this address, since the jar's own matching
    // ignores ports.
    EXPECT_EQ(namesFor(jar, "http://portal.example.com:9000/"), QStringList());
    EXPECT_EQ(namesFor(jar, "http://www.example.com/"), QStringList());
    // Three lookups led to three questions although the jar held two cookies, so the judge is
    // asked once per address and not once per cookie.
    EXPECT_EQ(asked.size(), 3);

    EXPECT_EQ(jar.deleteCookies(url("http://www.example.com/"), "wide"), 1);
    EXPECT_EQ(namesFor(jar, "http://portal.example.com/"), QStringList{QStringLiteral("host")});
}
