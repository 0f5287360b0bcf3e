/*
 * Follows a push registration's withdrawal from the moment it is kept until the companion accepts
 * it. The tests sign in to a scripted site, store a token, keep a withdrawal through
 * NotificationSettings, drop the local session and let PendingWithdrawal send what it holds. They
 * then compare the requests the site received with the entries, the file and the keychain. A
 * withdrawal has to be kept before endLocalSession runs, because that call removes the session the
 * entry must carry. The site, services and context come from the base fixture.
 */
#include "CompanionSiteTest.h"

#include "app/AppDelegate.h"
#include "notifications/NotificationSettings.h"
#include "notifications/PendingWithdrawal.h"
#include "platform/core/AppPaths.h"
#include "support/KeptSession.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using testsite::Reply;

const std::string kPendingWithdrawalCustomer = "/plugins/servlet/tulmec/Customer";
const std::string kPendingWithdrawalCustomerLogout = "/plugins/servlet/tulmec/CustomerLogout";

class PendingWithdrawalIntegrationTest : public CompanionSiteTest {
protected:
    // Runs the event loop until the completion callback fires and gives up after ten seconds with
    // false. True means only that the round ended: it is also the result after a 500 or a refused
    // redirect, so callers check entries() to learn whether a withdrawal was accepted.
    bool sendAll()
    {
        bool done = false;
        PendingWithdrawal::sendAll(&context, [&] { done = true; });
        return QTest::qWaitFor([&] { return done; }, 10000);
    }
    // The session as a sign-out leaves it: neither saved nor in the jar.
    void endLocalSession()
    {
        // With both copies gone, a session cookie on a later request can have come only from the
        // kept withdrawal.
        SavedSession::removeSaved();
        services->http().cookieJar()->clear();
    }
    QString file() const { return services->paths().privateDataDir() + u'/' + PendingWithdrawal::fileName(); }
    // A file that cannot be opened reads as empty text, so a test that looks for something absent
    // from it must first check that the text is not empty.
    QByteArray fileText() const
    {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(PendingWithdrawalIntegrationTest, AKeptWithdrawalOutlivesTheSessionAndGoesBeforeTheNextRegistration)
{
    signInToServer();
    storeToken(QStringLiteral("tok1"));
    user()->isNotificationEnabled = true;
    NotificationSettings settings;
    ASSERT_TRUE(settings.keepWithdrawal());
    // Keeping the withdrawal turns the user's flag off at once, before the companion has heard of
    // it.
    EXPECT_FALSE(user()->isNotificationEnabled);
    ASSERT_EQ(PendingWithdrawal::entries().size(), 1);
    const QString file = services->paths().privateDataDir() + u'/' + PendingWithdrawal::fileName();
    // The mask leaves just the read bits of group and others, so the result is empty only when
    // neither is set.
    EXPECT_EQ(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions()) << "owner-only";
    EXPECT_TRUE(companionRequests().empty()) << "keeping sends nothing";

    endLocalSession();
    // The refusal is scripted for one call, so the second attempt, made by registerPushToken
    // below, gets the site's ordinary answer.
    site.script("POST", kPendingWithdrawalCustomerLogout, Reply::empty(500), 1);
    ASSERT_TRUE(sendAll());
    EXPECT_EQ(PendingWithdrawal::entries().size(), 1) << "a refused withdrawal stays";
    ASSERT_EQ(companionRequests().size(), 1u);
    EXPECT_EQ(companionRequests()[0].target, kPendingWithdrawalCustomerLogout + "?userKey=jdoe&deviceType=ios&token=tok1");
    EXPECT_NE(companionRequests()[0].header("Cookie").find(session), std::string::npos) << "with the ended session";

    // Signed in again: the old withdrawal goes first, then the registration.
    signInToServer();
    // Forgets the refused attempt, so that the two requests counted below belong to
    // registerPushToken alone.
    site.clearRequests();
    const auto answer = settings.registerPushToken();
    ASSERT_TRUE(settled(answer));
    EXPECT_TRUE(answer.isFulfilled());
    const auto received = companionRequests();
    ASSERT_EQ(received.size(), 2u);
    // The order matters because both requests concern tok1: a withdrawal arriving second would
    // remove the token that had just been registered.
    EXPECT_EQ(received[0].path, kPendingWithdrawalCustomerLogout);
    EXPECT_EQ(received[1].path, kPendingWithdrawalCustomer);
    EXPECT_TRUE(PendingWithdrawal::isEmpty());
    EXPECT_EQ(site.companion().tokensOf("jdoe"), std::set<std::string>{"tok1"});
    // Sending the last entry removes the file itself and does not leave an empty list behind.
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(PendingWithdrawalIntegrationTest, ACloudWithdrawalCarriesNoCookieAndNothingToWithdrawKeepsNothing)
{
    signInToCloud();
    NotificationSettings withoutToken;
    EXPECT_FALSE(withoutToken.keepWithdrawal()) << "no token: this device was never registered";
    EXPECT_TRUE(PendingWithdrawal::isEmpty());

    storeToken(QStringLiteral("tok1"));
    NotificationSettings settings;
    ASSERT_TRUE(settings.keepWithdrawal());
    const QList<PendingWithdrawal::Entry> kept = PendingWithdrawal::entries();
    ASSERT_EQ(kept.size(), 1);
    // The cloud request names the user and the cloud address in its query, so the entry has no
    // session to keep and the Cookie header below is empty.
    EXPECT_TRUE(kept[0].cookieHeader.isEmpty());
    endLocalSession();
    ASSERT_TRUE(sendAll());
    ASSERT_EQ(companionRequests().size(), 1u);
    EXPECT_EQ(companionRequests()[0].target, "/companion/CustomerLogout?userKey=acc1&deviceType=ios&token=tok1&cloudBaseUrl="
                                                 + encodedCloudUrl() + "&isCustomerUser=true");
    EXPECT_EQ(companionRequests()[0].header("Cookie"), "");
    EXPECT_TRUE(PendingWithdrawal::isEmpty());
}

// The withdrawal carries the ended session's cookie by hand: a redirect to another site (or
// to the site's host on another port) would hand it on, so it is not taken and the
// withdrawal waits for its next turn.
TEST_F(PendingWithdrawalIntegrationTest, TheEndedSessionsCookieFollowsNoRedirectToAnotherSite)
{
    testsite::FakeSite other;
    ASSERT_GT(other.start(0), 0);
    // Every POST succeeds here, so a 307 followed to this site would be recorded and could pass
    // for an accepted withdrawal. The checks on both the requests and the entries would notice.
    other.routePrefix("POST", "/", [](const testsite::RecordedRequest &) { return Reply::json("{}"); });
    signInToServer();
    storeToken(QStringLiteral("tok1"));
    NotificationSettings settings;
    ASSERT_TRUE(settings.keepWithdrawal());
    endLocalSession();
    // After a 302 clients commonly switch from POST to GET, while a 307 keeps the method, so both
    // are tried. One kept entry serves both rounds, because an untaken redirect leaves it in place
    // for the next.
    for (const int status : {302, 307}) {
        SCOPED_TRACE(status);
        site.clearRequests();
        site.script("POST", kPendingWithdrawalCustomerLogout, Reply::empty(status).withHeader("Location", other.url() + "/taken"), 1);
        ASSERT_TRUE(sendAll());
        EXPECT_TRUE(other.requests().empty()) << "the ended session went to another site";
        ASSERT_EQ(companionRequests().size(), 1u);
        EXPECT_EQ(PendingWithdrawal::entries().size(), 1) << "a withdrawal that went nowhere stays";
    }
    // Within the site a redirect is taken, cookie and all.
    site.script("POST", kPendingWithdrawalCustomerLogout, Reply::empty(307).withHeader("Location", kPendingWithdrawalCustomerLogout + "?userKey=jdoe&deviceType=ios&token=tok1"), 1);
    // The redirect leads back to the same path, but its scripted reply is used up by the first
    // request, so the second gets the ordinary answer and the entry is done.
    ASSERT_TRUE(sendAll());
    EXPECT_TRUE(PendingWithdrawal::isEmpty());
    // The last request is the one made after the redirect, which shows that the cookie went along
    // with it.
    EXPECT_NE(site.requests().back().header("Cookie").find(session), std::string::npos);
}

TEST_F(PendingWithdrawalIntegrationTest, TheEndedSessionsCookieWaitsInTheKeyringNotInTheFileAcrossARestart)
{
    // Both cases must arrive at the same state: an entry in the file, its cookie in the keychain
    // alone.
    struct Case {
        const char *what;
        bool olderFile;   // written by a version that kept the cookie in the file
    };
    for (const Case c : {Case{"kept by this version", false}, Case{"an older version's file", true}}) {
        SCOPED_TRACE(c.what);
        signInToServer();
        storeToken(QStringLiteral("tok1"));
        NotificationSettings settings;
        ASSERT_TRUE(settings.keepWithdrawal());
        // On an empty list value(0) gives a default entry, whose empty cookie header stops the
        // test at the next line.
        const PendingWithdrawal::Entry kept = PendingWithdrawal::entries().value(0);
        ASSERT_FALSE(kept.cookieHeader.isEmpty());
        endLocalSession();
        if (c.olderFile) {
            // Removes the item that keepWithdrawal stored. Otherwise the keychain check below
            // would pass without the cookie ever having been moved out of the older file.
            services->keychain().deletePassword(SavedSession::keychainService(), PendingWithdrawal::cookieAccount(kept.url));
            QFile f(file());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QJsonDocument(QJsonArray{QJsonObject{{QStringLiteral("url"), QString::fromLatin1(kept.url.toEncoded())},
                                                         {QStringLiteral("cookie"), QString::fromLatin1(kept.cookieHeader)}}})
                            .toJson());
            f.close();
            // This call does more than count: reading an older file moves its cookie to the
            // keychain and rewrites the file without it. The checks below depend on it having run.
            ASSERT_EQ(PendingWithdrawal::entries().size(), 1) << "read once, which moves the cookie";
        }
        EXPECT_FALSE(fileText().isEmpty());
        EXPECT_FALSE(fileText().contains(QByteArray::fromStdString(session))) << fileText().toStdString();
        EXPECT_TRUE(services->keychain().contains(SavedSession::keychainService(), PendingWithdrawal::cookieAccount(kept.url)));

        KeptSession::restart();
        // An empty list would give an empty header here too. That the entry itself survived the
        // restart is shown by the request counted below.
        EXPECT_TRUE(PendingWithdrawal::entries().value(0).cookieHeader.isEmpty()) << "this run holds no cookie";
        site.clearRequests();
        ASSERT_TRUE(sendAll());
        ASSERT_EQ(companionRequests().size(), 1u);
        EXPECT_NE(companionRequests()[0].header("Cookie").find(session), std::string::npos) << "from the keyring";
        EXPECT_TRUE(PendingWithdrawal::isEmpty());
        // Zero covers the saved session as well as the withdrawal's cookie, and gives the second
        // case a clean start.
        EXPECT_EQ(services->keychain().itemCount(), 0) << "nothing left behind once the companion took it";
    }
}

// A device away for more than five days while the companion was down: the launch cleanup of
// the private folder keeps the withdrawal, which goes once the companion answers.
TEST_F(PendingWithdrawalIntegrationTest, AnUnsentWithdrawalOutlivesTheLaunchCleanupUntilItIsSent)
{
    signInToServer();
    storeToken(QStringLiteral("tok1"));
    user()->isNotificationEnabled = true;
    NotificationSettings settings;
    ASSERT_TRUE(settings.keepWithdrawal());
    endLocalSession();
    site.script("POST", kPendingWithdrawalCustomerLogout, Reply::empty(503), 1);
    ASSERT_TRUE(sendAll());
    ASSERT_EQ(PendingWithdrawal::entries().size(), 1);

    const QDateTime created = QFileInfo(file()).birthTime();
    // birthTime() is invalid where the file system records no creation date, and the new clock
    // time could not then be worked out.
    ASSERT_TRUE(created.isValid()) << "the file system keeps creation dates";
    // Only the app's clock moves. Set six days after the file's real creation date, it makes the
    // file older than the five-day limit without any waiting.
    services->clock().setNow(created.addDays(6));
    AppDelegate delegate;
    delegate.removeOldFiles();
    ASSERT_TRUE(QFile::exists(file())) << "kept until it is sent";
    ASSERT_EQ(PendingWithdrawal::entries().size(), 1);

    ASSERT_TRUE(sendAll());
    EXPECT_TRUE(PendingWithdrawal::isEmpty());
    const auto sent = companionRequests();
    ASSERT_EQ(sent.size(), 2u);
    // The record was not cleared in between, so sent[0] is the attempt answered with 503 and
    // sent[1] the one that was accepted.
    EXPECT_EQ(sent[1].target, kPendingWithdrawalCustomerLogout + "?userKey=jdoe&deviceType=ios&token=tok1");
    EXPECT_FALSE(QFile::exists(file()));
}

} // namespace
