#include "SessionScreenTest.h"

#include "platform/core/MemoryKeychain.h"
#include "platform/core/UserDefaults.h"
#include "session/CommonRestApi.h"
#include "site/SavedSession.h"
#include "support/KeptSession.h"

namespace {

class KeyringItemsTest : public SessionScreenTest {};

// An older version kept the password under one account whatever the site or user, and the
// session under the site with no user: the first read of each moves it to the item of the
// stored site and user, and the old item goes.
TEST_F(KeyringItemsTest, ItemsWrittenUnderOldNamesMoveToTheSiteAndUserOnFirstRead)
{
    const QString user = QString::fromUtf8(kUser);
    platform::MemoryKeychain &keychain = services->keychain();
    ASSERT_TRUE(settled(keychain.writePassword(ReloginCredentials::keychainService(),
                                               ReloginCredentials::legacyPasswordAccount(),
                                               QString::fromUtf8(kPassword))));
    services->defaults().setString(ReloginCredentials::userNameKey(), user);
    signInWithSession(site, serverUrl());
    const QString oldSession = SavedSession::accountFor(serverUrl(), QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return keychain.contains(SavedSession::keychainService(), oldSession); }));
    {
        CoreDataStack store;
        const auto record = store.fetchOrCreate<UserInfo>();
        record->userName = user;
        record->isLoggedIn = true;
        ASSERT_TRUE(store.saveContext());
    }
    KeptSession::restart();

    // The next call of the run reads the kept session and goes with it.
    QObject context;
    bool answered = false;
    CommonRestApi()
        .postModels(&context, std::nullopt, QStringLiteral("test"),
                    platform::Json::object().set("models", platform::Json::array().append(platform::Json("login"))))
        .done(&context, [&](const platform::Json &) { answered = true; })
        .catchError(&context, [&](const HttpErrorHandler &) { answered = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 10000));
    const auto models = site.requestsTo("/rest/servicedesk/1/customer/models");
    ASSERT_FALSE(models.empty());
    EXPECT_TRUE(site.hasSession(models.back()));
    const QString newSession = SavedSession::accountFor(serverUrl(), user);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !keychain.contains(SavedSession::keychainService(), oldSession); }));
    EXPECT_TRUE(keychain.contains(SavedSession::keychainService(), newSession));
    EXPECT_EQ(services->defaults().stringValue(SavedSession::markerKey()), newSession);

    const ReloginCredentials::Read read = ReloginCredentials::read();
    ASSERT_TRUE(settled(read));
    ASSERT_TRUE(read.isFulfilled());
    EXPECT_EQ(read.value()->userName, user);
    EXPECT_EQ(read.value()->password, QString::fromUtf8(kPassword));
    const QString newPassword = ReloginCredentials::accountFor(serverUrl(), user);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return !keychain.contains(ReloginCredentials::keychainService(), ReloginCredentials::legacyPasswordAccount());
    }));
    EXPECT_TRUE(keychain.contains(ReloginCredentials::keychainService(), newPassword));
    EXPECT_EQ(keychain.itemCount(), 2);

    // Read again, the item under its own name answers.
    const ReloginCredentials::Read again = ReloginCredentials::read();
    ASSERT_TRUE(settled(again));
    ASSERT_TRUE(again.isFulfilled());
    EXPECT_EQ(again.value()->password, QString::fromUtf8(kPassword));

    // A sign-out leaves neither.
    ReloginCredentials::forget();
    SavedSession::removeSaved();
    EXPECT_TRUE(QTest::qWaitFor([&] { return keychain.itemCount() == 0; }));
}

} // namespace
