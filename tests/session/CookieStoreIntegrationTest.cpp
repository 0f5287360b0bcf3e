#include "RestSiteTest.h"
#include "UrlText.h"

#include "platform/core/CookieJar.h"
#include "session/CommonRestApi.h"
#include "site/CookieStore.h"
#include "session/LoginApi.h"
#include "support/KeptSession.h"

#include <QFileInfo>
#include <QNetworkCookie>

namespace {

using testsite::Reply;

const QString kRememberMe = QStringLiteral("12345%3A0123456789abcdef0123456789abcdef01234567");

class CookieStoreIntegrationTest : public RestSiteTest {
protected:
    // What the keyring holds: the list is kept nowhere else between runs.
    QVariantList saved() const { return KeptSession::inKeyring(services->keychain()).value_or(QVariantList()); }

    static QNetworkCookie cookie(const char *name, const char *value, const QString &domain, const QString &path,
                                 bool httpOnly)
    {
        QNetworkCookie c(name, value);
        c.setDomain(domain);
        c.setPath(path);
        c.setHttpOnly(httpOnly);
        return c;
    }

    // Signs in through the portal form of the given site.
    void signIn(testsite::FakeSite &target, const QString &url)
    {
        target.addUser("anna", "pw");
        storeSite(url);
        LoginApi api;
        const RestPromise answer = api.login(&context, url + QStringLiteral("/servicedesk/customer/user/login"),
                                             {{QStringLiteral("os_username"), QStringLiteral("anna")},
                                              {QStringLiteral("os_password"), QStringLiteral("pw")}},
                                             {});
        EXPECT_TRUE(settled(answer));
        EXPECT_TRUE(answer.isFulfilled());
    }

    // What a fresh process has: the kept list in the keyring, an empty jar.
    void restart() { KeptSession::restart(); }

    std::string cookieHeaderOfModelsCall(testsite::FakeSite &target, const QString &url)
    {
        target.clearRequests();
        storeSite(url);
        CommonRestApi api;
        const RestPromise answer = api.postModels(&context, std::nullopt, QStringLiteral("portals"), std::nullopt);
        EXPECT_TRUE(settled(answer));
        const auto received = target.requests();
        return received.empty() ? std::string("<nothing sent>") : received.back().header("Cookie");
    }
};

TEST_F(CookieStoreIntegrationTest, SignInSavesTheSessionAndTheRememberMeCookieOnlyOnConfiguredCloudSites)
{
    struct Case {
        const char *what;
        bool cloud;
        QString rememberMe;
        QStringList names;
    };
    const std::vector<Case> cases = {
        {"server, setting set", false, kRememberMe, {QStringLiteral("JSESSIONID")}},
        {"cloud, setting set", true, kRememberMe, {QStringLiteral("JSESSIONID"), CookieStore::rememberMeCookieName()}},
        {"cloud, no setting", true, QString(), {QStringLiteral("JSESSIONID")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        services->settings().set(QStringLiteral("rememberMeCookieValue"), c.rememberMe);
        testsite::FakeSite &target = c.cloud ? cloudSite() : site;
        const QString url = c.cloud ? cloudUrl() : serverUrl();
        signIn(target, url);
        const QVariantList list = saved();
        QStringList names;
        for (const QVariant &v : list)
            names << v.toMap().value(QStringLiteral("name")).toString();
        EXPECT_EQ(names, c.names);
        const QString host = QUrl(url).host();
        for (const QVariant &v : list)
            EXPECT_EQ(v.toMap().value(QStringLiteral("domain")).toString(), host);
        if (names.size() == 2) {
            EXPECT_EQ(list[1].toMap().value(QStringLiteral("value")).toString(), kRememberMe);
            EXPECT_EQ(list[1].toMap().value(QStringLiteral("httpOnly")).toBool(), true);
        }
    }
}

TEST_F(CookieStoreIntegrationTest, TheRememberMeEntryTakesTheLastSiteCookieAndAFixedExpiry)
{
    services->settings().set(QStringLiteral("rememberMeCookieValue"), kRememberMe);
    storeSite(QStringLiteral("https://acme.localhost"));
    const QDateTime savedAt = services->clock().now();
    CookieStore store;
    // The last cookie is the identity service's: the credential must not follow it there.
    store.saveCookies({cookie("a", "1", QStringLiteral("acme.localhost"), QStringLiteral("/"), true),
                       cookie("b", "2", QStringLiteral(".localhost"), QStringLiteral("/x"), false),
                       cookie("c", "3", QStringLiteral("id.localhost"), QStringLiteral("/y"), true)});
    QVariantList list = saved();
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[2].toMap().value(QStringLiteral("domain")).toString(), QStringLiteral("id.localhost"));
    const QVariantMap entry = list[3].toMap();
    EXPECT_EQ(entry.value(QStringLiteral("name")).toString(), QStringLiteral("seraph.rememberme.cookie"));
    EXPECT_EQ(entry.value(QStringLiteral("value")).toString(), kRememberMe);
    EXPECT_EQ(entry.value(QStringLiteral("domain")).toString(), QStringLiteral("localhost"));
    EXPECT_EQ(entry.value(QStringLiteral("hostOnly")).toBool(), false);
    EXPECT_EQ(entry.value(QStringLiteral("path")).toString(), QStringLiteral("/x"));
    EXPECT_EQ(entry.value(QStringLiteral("httpOnly")).toBool(), false);
    EXPECT_EQ(QDateTime::fromString(entry.value(QStringLiteral("expires")).toString(), Qt::ISODateWithMs),
              savedAt.addSecs(31536000));

    // Restoring a month later keeps the expiry fixed at saving time.
    services->clock().advance(qint64(30) * 86400 * 1000);
    store.restoreCookies();
    bool found = false;
    for (const QNetworkCookie &c : services->http().cookieJar()->allCookies()) {
        if (c.name() == "seraph.rememberme.cookie") {
            found = true;
            EXPECT_EQ(c.expirationDate().toUTC(), savedAt.addSecs(31536000));
        }
    }
    EXPECT_TRUE(found);

    // A later save replaces the list whole; with no cookie the entry has no domain.
    store.saveCookies({});
    list = saved();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].toMap().value(QStringLiteral("domain")).toString(), QString());
    storeSite(serverUrl());
    store.saveCookies({});
    EXPECT_TRUE(saved().isEmpty());
    EXPECT_TRUE(KeptSession::inKeyring(services->keychain()).has_value());
}

TEST_F(CookieStoreIntegrationTest, RestoredCookiesGoOnlyToTheHostsThatSetThem)
{
    services->settings().set(QStringLiteral("rememberMeCookieValue"), kRememberMe);
    const QString cloudHost = QUrl(cloudUrl()).host();
    storeSite(cloudUrl());
    CookieStore store;
    // The site's session and a cookie of another host (the identity service on loopback).
    store.saveCookies({cookie("cloud.session.token", "site-secret", cloudHost, QStringLiteral("/"), true),
                       cookie("idp.session", "idp-secret", QStringLiteral("127.0.0.1"), QStringLiteral("/"), true)});
    restart();

    const std::string toCloud = cookieHeaderOfModelsCall(cloudSite(), cloudUrl());
    EXPECT_NE(toCloud.find("cloud.session.token=site-secret"), std::string::npos) << toCloud;
    EXPECT_EQ(toCloud.find("idp-secret"), std::string::npos) << toCloud;

    const std::string toServer = cookieHeaderOfModelsCall(site, serverUrl());
    EXPECT_NE(toServer.find("idp.session=idp-secret"), std::string::npos) << toServer;
    EXPECT_EQ(toServer.find("site-secret"), std::string::npos) << toServer;
    EXPECT_EQ(toServer.find("seraph.rememberme.cookie"), std::string::npos) << toServer;
}

TEST_F(CookieStoreIntegrationTest, ASessionSurvivesARestartAndStaysOutOfTheLogAndOtherUsersReach)
{
    site.requireSession("/rest/servicedesk/1/customer/models");
    signIn(site, serverUrl());
    restart();
    EXPECT_TRUE(services->http().cookieJar()->allCookies().isEmpty());
    const std::string header = cookieHeaderOfModelsCall(site, serverUrl());
    ASSERT_NE(header.find("JSESSIONID="), std::string::npos) << header;
    ASSERT_TRUE(site.hasSession(site.requests().back()));
    const std::string session = testsite::UrlText::cookieValue(header, "JSESSIONID");
    ASSERT_FALSE(session.empty());
    EXPECT_FALSE(logText().contains(toQString(session)));

    const QFileInfo file(services->defaults().filePath());
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther), 0);
    const QFileInfo folder(file.absolutePath());
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther), 0);
}

TEST_F(CookieStoreIntegrationTest, NoLapsedCookieIsKeptWhenSavedOrWhenAnAnswerReplacesOthers)
{
    storeSite(serverUrl());
    const QDateTime now = services->clock().now();
    QNetworkCookie session = cookie("JSESSIONID", "live", QStringLiteral("127.0.0.1"), QStringLiteral("/"), true);
    QNetworkCookie token = cookie("atlassian.xsrf.token", "hour", QStringLiteral("127.0.0.1"), QStringLiteral("/"), false);
    token.setExpirationDate(now.addSecs(3600));
    QNetworkCookie lapsed = cookie("old.tracker", "gone", QStringLiteral("127.0.0.1"), QStringLiteral("/"), false);
    lapsed.setExpirationDate(now.addSecs(-1));
    const auto names = [this] {
        QStringList out;
        for (const QVariant &entry : saved())
            out.append(entry.toMap().value(QStringLiteral("name")).toString());
        return out;
    };
    CookieStore store;
    store.saveCookies({session, token, lapsed});
    EXPECT_EQ(names(), (QStringList{QStringLiteral("JSESSIONID"), QStringLiteral("atlassian.xsrf.token")}));

    // Two hours later an answer replaces the session: the token that lapsed meanwhile goes.
    services->clock().advance(2 * 3600 * 1000);
    store.keepReplaced({cookie("JSESSIONID", "new", QStringLiteral("127.0.0.1"), QStringLiteral("/"), true)});
    EXPECT_EQ(names(), QStringList{QStringLiteral("JSESSIONID")});
}

TEST_F(CookieStoreIntegrationTest, AListWithAForeignElementRestoresNothing)
{
    const QVariantMap good = platform::CookieJar::toMap(cookie("JSESSIONID", "v", QStringLiteral("127.0.0.1"),
                                                               QStringLiteral("/"), true));
    services->defaults().setVariantList(CookieStore::storageKey(), {good, QStringLiteral("JSESSIONID=v")});
    CookieStore().restoreCookies();
    EXPECT_TRUE(services->http().cookieJar()->allCookies().isEmpty());

    restart();
    services->defaults().setVariantList(CookieStore::storageKey(), {good, QVariantMap{{QStringLiteral("name"), QStringLiteral("x")}}});
    CookieStore().restoreCookies();
    EXPECT_EQ(services->http().cookieJar()->allCookies().size(), 1) << "a map that forms no cookie is skipped alone";
}

} // namespace
