#include "session/CommonLogout.h"
#include "SessionScreenTest.h"

#include "site/Common.h"
#include "site/CommonFiles.h"
#include "site/CoreDataStack.h"
#include "site/UserDetails.h"
#include "site/UserInfo.h"
#include "app/SwitcherScreen.h"
#include "platform/core/CookieJar.h"
#include "platform/core/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkCookie>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

class CommonLogoutTest : public SessionScreenTest {
protected:
    // A signed-in session with everything the app keeps of it.
    void signInFully(const std::optional<QString> &language)
    {
        platform::UserDefaults &d = services->defaults();
        if (language)
            d.setString(QStringLiteral("currentLanguage"), *language);
        else
            d.remove(QStringLiteral("currentLanguage"));
        d.setString(QStringLiteral("languageSelected"), QStringLiteral("fr"));
        d.setString(QStringLiteral("token"), QStringLiteral("push-token"));
        d.setString(QStringLiteral("lastAccessDate"), QStringLiteral("2026-12-01"));
        d.setVariantList(QStringLiteral("savedCookies"), QVariantList{QVariantMap{{QStringLiteral("name"), QStringLiteral("JSESSIONID")}}});
        CoreDataStack store;
        auto info = store.fetchOrCreate<UserInfo>();
        info->url = serverUrl();
        info->isLoggedIn = true;
        store.fetchOrCreate<UserDetails>();
        ASSERT_TRUE(store.saveContext());
        // The password is kept for the site signed in to.
        storeCredentials();
        QNetworkCookie cookie("JSESSIONID", "abc");
        cookie.setDomain(QStringLiteral("127.0.0.1"));
        cookie.setPath(QStringLiteral("/"));
        services->http().cookieJar()->insertCookie(cookie);
        app->setIconBadgeNumber(7);
        // An attachment downloaded during the session.
        const QString copy = CommonFiles(info).localPath(QUrl(serverUrl() + QStringLiteral("/secure/attachment/1/a.pdf")));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).absolutePath()));
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("private");
    }
};

TEST_F(CommonLogoutTest, SignOutKeepsOnlyTheLanguageAndTheSiteAddress)
{
    for (const std::optional<QString> &language : {std::optional<QString>(QStringLiteral("de")), std::optional<QString>()}) {
        SCOPED_TRACE(language ? "with a language" : "without a language");
        signInFully(language);
        ASSERT_TRUE(services->keychain().contains(ReloginCredentials::keychainService(),
                                                  ReloginCredentials::accountFor(serverUrl(), QString::fromUtf8(kUser))));
        const QString site = serverUrl();

        CommonLogout::logout(site);

        QStringList expected{QStringLiteral("DefaultURL")};
        if (language)
            expected.prepend(QStringLiteral("currentLanguage"));
        QStringList keys = services->defaults().keys();
        keys.sort();
        expected.sort();
        EXPECT_EQ(keys, expected);
        EXPECT_EQ(services->defaults().stringValue(QStringLiteral("DefaultURL")), site);
        if (language) {
            EXPECT_EQ(services->defaults().stringValue(QStringLiteral("currentLanguage")), *language);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return services->keychain().itemCount() == 0; }, 5000))
            << "no stored credential survives";
        EXPECT_EQ(app->iconBadgeNumber(), 0);
        EXPECT_TRUE(services->http().cookieJar()->allCookies().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(CommonFiles::downloadsFolder())) << "downloaded attachments go too";

        CoreDataStack::closeAll();   // what is on disk, not what is held in memory
        CoreDataStack store;
        EXPECT_FALSE(store.fetchOrCreate<UserInfo>()->url);
        EXPECT_FALSE(store.fetchOrCreate<UserInfo>()->isLoggedIn);

        EXPECT_NE(qobject_cast<SwitcherScreen *>(window->rootViewController()), nullptr)
            << "the launch router starts again";
        EXPECT_TRUE(QTest::qWaitFor([&] { return rootIsSiteScreen(); },
                                    10000))
            << "and, with nobody signed in, shows the site screen";
    }
}

TEST_F(CommonLogoutTest, AStoreThatRefusesTheSignedOutStateIsRemovedRatherThanLeftSignedIn)
{
    signInFully(QStringLiteral("de"));
    // Another writer of the file refuses every change of the user's record.
    const QString path = CoreDataStack().storePath();
    {
        QSqlDatabase blocker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("blocker"));
        blocker.setDatabaseName(path);
        ASSERT_TRUE(blocker.open());
        QSqlQuery(blocker).exec(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE DELETE ON UserInfo BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        blocker.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("blocker"));

    EXPECT_TRUE(CommonLogout::logout(serverUrl())) << "the store went instead";

    CoreDataStack::closeAll();
    CoreDataStack store;
    EXPECT_FALSE(store.fetchOrCreate<UserInfo>()->isLoggedIn) << "the next start is signed out";
    EXPECT_FALSE(store.fetchOrCreate<UserInfo>()->url);
    EXPECT_EQ(services->defaults().stringValue(QStringLiteral("currentLanguage")), QStringLiteral("de"));
}

} // namespace
