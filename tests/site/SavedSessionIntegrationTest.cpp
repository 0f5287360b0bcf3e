#include "support/SiteTest.h"

#include "platform/core/CookieJar.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "site/Bundle.h"
#include "site/CookieStore.h"
#include "site/CoreDataStack.h"
#include "site/RestApi.h"
#include "site/SavedSession.h"
#include "site/UserInfo.h"
#include "support/KeptSession.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkCookie>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

namespace {

using Code = platform::KeychainError::Code;

const char kPrivatePath[] = "/rest/servicedesk/1/customer/models";

// The kept session between runs: in the keyring, never in a file, read once per run by the
// first call that needs it.
class SavedSessionIntegrationTest : public SiteTest {
protected:
    void SetUp() override
    {
        SiteTest::SetUp();
        site.requireSession(kPrivatePath);
        storeRecord(QString());
    }
    void TearDown() override
    {
        CoreDataStack::closeAll();
        SiteTest::TearDown();
    }

    void storeRecord(const QString &userName)
    {
        CoreDataStack store;
        auto info = store.fetchOrCreate<UserInfo>();
        info->url = serverUrl();
        info->userName = userName.isEmpty() ? std::nullopt : std::optional<QString>(userName);
        store.saveContext();
    }

    // What a sign-in leaves: the site's session cookie handed to the store, and in the jar.
    QByteArray signIn()
    {
        const QByteArray value = QByteArray::fromStdString(site.createSession("anna"));
        QNetworkCookie cookie(testsite::FakeSite::kSessionCookie, value);
        cookie.setDomain(QStringLiteral("127.0.0.1"));
        cookie.setPath(QStringLiteral("/"));
        services->http().cookieJar()->insertCookie(cookie);
        CookieStore().saveCookies({cookie});
        return value;
    }

    RestPromise privateCall()
    {
        site.clearRequests();
        return RestApi::json(RestCall(&context, "GET", QUrl(serverUrl() + QString::fromLatin1(kPrivatePath))));
    }
    static bool settled(const RestPromise &promise)
    {
        return QTest::qWaitFor([&] { return !promise.isPending(); }, 10000);
    }
    // Whether the last call reached the site with the session.
    bool sentWithSession() const { return !site.requests().empty() && site.hasSession(site.requests().back()); }

    // Every file under the test's folders (data, preferences, store, log) that holds value,
    // as text or inside a value the preferences file encodes (it writes lists as escaped
    // binary data).
    QStringList filesHolding(const QByteArray &value) const
    {
        services->defaults().sync();
        QStringList holding;
        QDirIterator it(services->root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            bool holds = file.open(QIODevice::ReadOnly) && file.readAll().contains(value);
            if (!holds && path.endsWith(u".ini")) {
                const QSettings settings(path, QSettings::IniFormat);
                for (const QString &key : settings.allKeys())
                    holds = holds
                            || QJsonDocument::fromVariant(QVariantList{settings.value(key)}).toJson().contains(value);
            }
            if (holds)
                holding.append(path);
        }
        return holding;
    }

    QObject context;
};

TEST_F(SavedSessionIntegrationTest, ASessionComesBackAfterARestartFromTheKeyringAloneAndTheFirstCallWaitsForIt)
{
    const QByteArray session = signIn();
    EXPECT_EQ(filesHolding(session), QStringList()) << "the session is kept in no file";
    const std::optional<QVariantList> kept = KeptSession::inKeyring(services->keychain());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->size(), 1);

    // A new run whose keyring is slow to answer: the call waits, unsent, for the session.
    KeptSession::restart();
    services->keychain().setHang(true);
    const RestPromise waiting = privateCall();
    QTest::qWait(50);
    EXPECT_TRUE(site.requests().empty()) << "nothing goes before the kept session is known";
    EXPECT_TRUE(waiting.isPending());
    services->keychain().setHang(false);
    ASSERT_TRUE(settled(waiting));
    EXPECT_TRUE(sentWithSession()) << "signed in after the restart";

    // Read once per run: a later call asks the keyring nothing.
    services->keychain().setHang(true);
    const RestPromise later = privateCall();
    ASSERT_TRUE(settled(later));
    EXPECT_TRUE(sentWithSession());
    services->keychain().setHang(false);
    EXPECT_EQ(filesHolding(session), QStringList());
}

TEST_F(SavedSessionIntegrationTest, AnOlderRunsCookiesInThePreferencesMoveIntoTheKeyringOnce)
{
    const QByteArray session = signIn();
    const QVariantList list = KeptSession::inKeyring(services->keychain()).value_or(QVariantList());
    ASSERT_FALSE(list.isEmpty());
    // As an older version left it: the list in the preferences file, nothing in the keyring.
    SavedSession::removeSaved();
    ASSERT_EQ(services->keychain().itemCount(), 0);
    services->defaults().setVariantList(CookieStore::storageKey(), list);
    ASSERT_FALSE(filesHolding(session).isEmpty()) << "the check finds it there";

    KeptSession::restart();
    const RestPromise answer = privateCall();
    ASSERT_TRUE(settled(answer));
    EXPECT_TRUE(sentWithSession()) << "the moved session works";
    EXPECT_FALSE(services->defaults().contains(CookieStore::storageKey()));
    EXPECT_EQ(KeptSession::inKeyring(services->keychain()), list);
    EXPECT_EQ(filesHolding(session), QStringList()) << "gone from the file";

    // The next run reads the keyring, not the file.
    KeptSession::restart();
    const RestPromise again = privateCall();
    ASSERT_TRUE(settled(again));
    EXPECT_TRUE(sentWithSession());
}

TEST_F(SavedSessionIntegrationTest, AFailingKeyringKeepsTheSessionForThisRunOnlyWritesNothingAndSaysSo)
{
    const Code codes[] = {Code::NoBackend, Code::AccessDenied, Code::TimedOut};
    for (const Code code : codes) {
        SCOPED_TRACE(int(code));
        KeptSession::restart();
        services->keychain().setFailure(code);
        QSignalSpy failures(SavedSession::current(), &SavedSession::keyringFailed);
        const QByteArray session = signIn();
        EXPECT_EQ(failures.count(), 1) << "the user is told";
        services->http().cookieJar()->clear();

        const RestPromise answer = privateCall();
        ASSERT_TRUE(settled(answer));
        EXPECT_TRUE(sentWithSession()) << "signed in for the run";

        EXPECT_EQ(services->keychain().itemCount(), 0);
        EXPECT_FALSE(services->defaults().contains(SavedSession::markerKey()));
        EXPECT_EQ(filesHolding(session), QStringList()) << "nothing falls back to a file";
        services->keychain().setFailure(std::nullopt);

        // The next run has no session to restore.
        KeptSession::restart();
        const RestPromise next = privateCall();
        ASSERT_TRUE(settled(next));
        EXPECT_FALSE(sentWithSession());
    }
}

// Without a secret service the user is told once a run, but only once it could be shown: a
// failure met while no window shows leaves it to the next one.
TEST_F(SavedSessionIntegrationTest, AMissingKeyringIsSaidOnceItCanBeShown)
{
    KeptSession::restart();
    services->keychain().setFailure(Code::NoBackend);
    platform::Window window;
    window.resize(390, 700);
    window.setRootViewController(new platform::ViewController);
    const QString missing = Bundle::localized(QStringLiteral("keychainMissing"));
    QSignalSpy failures(SavedSession::current(), &SavedSession::keyringFailed);

    signIn();
    ASSERT_EQ(failures.count(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(platform::AlertController::topAlert(&window), nullptr) << "no window shows, nothing to say it in";

    window.makeKeyAndVisible();
    for (const char *time : {"now that it can be shown", "and not again"}) {
        SCOPED_TRACE(time);
        signIn();
        QCoreApplication::processEvents();
        platform::AlertController *alert = platform::AlertController::topAlert(&window);
        const bool first = std::string(time) == "now that it can be shown";
        ASSERT_EQ(alert != nullptr, first);
        if (alert) {
            EXPECT_EQ(alert->alertTitle(), missing);
            ASSERT_TRUE(alert->triggerAction(Bundle::localized(QStringLiteral("ok"))));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    services->keychain().setFailure(std::nullopt);
}

TEST_F(SavedSessionIntegrationTest, OneItemPerSiteAndUserAndRemovalLeavesNone)
{
    signIn();
    const QString first = services->defaults().stringValue(SavedSession::markerKey());
    EXPECT_EQ(first, SavedSession::accountFor(serverUrl(), QString()));

    storeRecord(QStringLiteral("anna"));
    signIn();
    const QString second = services->defaults().stringValue(SavedSession::markerKey());
    EXPECT_EQ(second, SavedSession::accountFor(serverUrl(), QStringLiteral("anna")));
    EXPECT_FALSE(services->keychain().contains(SavedSession::keychainService(), first));
    EXPECT_TRUE(services->keychain().contains(SavedSession::keychainService(), second));

    SavedSession::removeSaved();
    EXPECT_EQ(services->keychain().itemCount(), 0);
    EXPECT_FALSE(services->defaults().contains(SavedSession::markerKey()));
    KeptSession::restart();
    const RestPromise after = privateCall();
    ASSERT_TRUE(settled(after));
    EXPECT_FALSE(sentWithSession());
}

} // namespace
