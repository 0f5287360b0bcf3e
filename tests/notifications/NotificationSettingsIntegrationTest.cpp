/*
 * Drives the push registration from the stored user's switch to the companion and back to the
 * stored isNotificationEnabled flag. syncPushRegistration registers the token when switchIsOn is
 * set and withdraws it otherwise, then reports through a completion that these tests catch in a
 * slot. User, token and switch therefore have to be stored before a sync starts. Services from
 * forSignIn() are shared within one sign-in, which lets them run overlapping calls one after the
 * other; the last three tests depend on that.
 */
#include "CompanionSiteTest.h"

#include "notifications/NotificationSettings.h"
#include "support/KeptSession.h"

namespace {

using testsite::Reply;

const std::string kNotificationSettingsCustomer = "/plugins/servlet/tulmec/Customer";
const std::string kNotificationSettingsCustomerLogout = "/plugins/servlet/tulmec/CustomerLogout";

// What a re-synchronisation reported.
struct Outcome {
    // Unset on success and "error" on failure.
    std::optional<QString> message;
    bool succeeded = false;
    // Set on failure. Its statusCode tells an answer that was refused, which has one, from a call
    // that was not sent, which has none.
    std::optional<HttpErrorHandler> failure;
};

class NotificationSettingsIntegrationTest : public CompanionSiteTest {
protected:
    // Starts a re-synchronisation; the outcome lands in the returned slot.
    std::shared_ptr<std::optional<Outcome>> startSync(NotificationSettings &settings)
    {
        // The completion can run after this function has returned, so caller and callback share
        // ownership of the slot. Callers may start several syncs before waiting for any, each with
        // a slot of its own.
        auto slot = std::make_shared<std::optional<Outcome>>();
        settings.syncPushRegistration(&context, [slot](const std::optional<QString> &message, bool succeeded,
                                                       const std::optional<HttpErrorHandler> &failure) {
            EXPECT_FALSE(slot->has_value()) << "the completion is called once";
            *slot = Outcome{message, succeeded, failure};
        });
        return slot;
    }

    Outcome sync(NotificationSettings &settings)
    {
        const auto slot = startSync(settings);
        // qWaitFor keeps the event loop running, which the network replies need in order to
        // arrive.
        EXPECT_TRUE(QTest::qWaitFor([&] { return slot->has_value(); }, 10000));
        // After a timeout the slot is empty; the default Outcome then reads as not succeeded, and
        // no empty optional is dereferenced.
        return slot->value_or(Outcome{});
    }
};

TEST_F(NotificationSettingsIntegrationTest, ServerRegistrationGoesToThePluginWithTheSessionAndJudgesTheAnswer)
{
    signInToServer();
    storeToken(QStringLiteral("tok1"));
    user()->switchIsOn = true;
    struct Case {
        const char *what;
        Reply reply;
        bool succeeded;
    };
    // The status and the presence of a body decide, not the content: the text "OK" is no JSON and
    // still succeeds. A 200 without a body fails, whereas 204 and 205 have none by definition and
    // succeed.
    const std::vector<Case> cases = {
        {"200 with a body", Reply::json("{}"), true},
        {"200 without a body", Reply::empty(200), false},
        {"204", Reply::empty(204), true},
        {"205", Reply::empty(205), true},
        {"200 with a text body", Reply::html("OK"), true},
        {"500", Reply::json(R"({"error":"down"})", 500), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        site.clearRequests();
        site.clearScripts();
        site.script("POST", kNotificationSettingsCustomer, c.reply, 1);
        // The flag starts as the opposite of what is expected, so the check below can only pass if
        // the sync wrote it.
        user()->isNotificationEnabled = !c.succeeded;
        NotificationSettings settings;
        const Outcome outcome = sync(settings);
        EXPECT_EQ(outcome.succeeded, c.succeeded);
        EXPECT_EQ(user()->isNotificationEnabled, c.succeeded);
        if (c.succeeded) {
            EXPECT_FALSE(outcome.message.has_value());
            EXPECT_FALSE(outcome.failure.has_value());
        } else {
            EXPECT_EQ(outcome.message, QStringLiteral("error"));
            ASSERT_TRUE(outcome.failure.has_value());
            EXPECT_TRUE(outcome.failure->statusCode.has_value()) << "the answer's failure is handed on";
        }
        const auto received = companionRequests();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].method, "POST");
        EXPECT_EQ(received[0].target, kNotificationSettingsCustomer + "?userKey=jdoe&deviceType=ios&token=tok1");
        EXPECT_EQ(received[0].header("Cookie"), std::string("JSESSIONID=") + session);
        // Everything travels in the query; the POST itself is empty.
        EXPECT_TRUE(received[0].body.empty());
    }
    // The plugin itself takes the registration.
    site.clearScripts();
    // With the scripted replies gone, the fake companion handles the call itself and records the
    // token under the user's key.
    NotificationSettings settings;
    EXPECT_TRUE(sync(settings).succeeded);
    EXPECT_EQ(site.companion().tokensOf("jdoe"), std::set<std::string>{"tok1"});

    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("] : Register Rest API : ") + serverUrl()
                             + QStringLiteral("/plugins/servlet/tulmec/Customer?userKey=jdoe&deviceType=ios&token=<redacted>")))
        << log.toStdString();
    // The 200 without a body is the one failing case with this status, so it is logged as an error
    // in spite of its code.
    EXPECT_TRUE(log.contains(QStringLiteral("] : ======> Response Error StatusCode : 200")));
}

TEST_F(NotificationSettingsIntegrationTest, WithdrawalLeavesNotificationsOffWhateverTheAnswer)
{
    // The agent flag must make no difference on a server site: the same target is expected in both
    // passes.
    for (const bool agent : {false, true}) {
        SCOPED_TRACE(agent ? "agent" : "customer");
        signInToServer();
        user()->agentForPortal = agent;
        storeToken(QStringLiteral("tok1"));
        user()->switchIsOn = false;
        // The 401 shows that outcome and flag are separate: the sync reports a failure, yet
        // notifications are off for the user.
        for (const Reply &reply : {Reply::json(R"({"unregistered":true})"), Reply::empty(401)}) {
            site.clearRequests();
            site.script("POST", kNotificationSettingsCustomerLogout, reply, 1);
            user()->isNotificationEnabled = true;
            NotificationSettings settings;
            const Outcome outcome = sync(settings);
            EXPECT_EQ(outcome.succeeded, reply.status == 200);
            EXPECT_FALSE(user()->isNotificationEnabled);
            const auto received = companionRequests();
            ASSERT_EQ(received.size(), 1u);
            EXPECT_EQ(received[0].target, kNotificationSettingsCustomerLogout + "?userKey=jdoe&deviceType=ios&token=tok1")
                << "no cloud values on a server site";
        }
    }
    // The direct withdrawal, as the sign-out makes it.
    site.clearRequests();
    user()->isNotificationEnabled = true;
    NotificationSettings settings;
    // Unlike a sync, this call returns a promise, and its value is the body of the answer as it
    // was sent.
    const auto answer = settings.unregisterPushToken();
    ASSERT_TRUE(settled(answer));
    EXPECT_TRUE(answer.isFulfilled());
    EXPECT_EQ(answer.value()->toStdString(), R"({"unregistered":true})");
    // The flag is waited for and not read at once, so the test does not depend on whether it is
    // cleared before or after the promise settles.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !user()->isNotificationEnabled; }, 10000));
    ASSERT_EQ(companionRequests().size(), 1u);
    EXPECT_EQ(companionRequests()[0].path, kNotificationSettingsCustomerLogout);
}

TEST_F(NotificationSettingsIntegrationTest, CloudRegistrationGoesToTheHostedServiceWithoutAnyCookie)
{
    const std::string base = std::string(testsite::CompanionRoutes::kServicePrefix) + "/Customer";
    for (const bool agent : {false, true}) {
        SCOPED_TRACE(agent ? "agent" : "customer");
        site.clearRequests();
        signInToCloud(QStringLiteral("acc1"), agent);
        storeToken(QStringLiteral("tok1"));
        user()->switchIsOn = true;
        NotificationSettings settings;
        const Outcome outcome = sync(settings);
        EXPECT_TRUE(outcome.succeeded);
        EXPECT_TRUE(user()->isNotificationEnabled);
        const auto received = companionRequests();
        ASSERT_EQ(received.size(), 1u);
        // The account id takes the place of the user key, and the cloud site's own address is
        // added so that the hosted service can tell which site the user belongs to.
        EXPECT_EQ(received[0].target, base + "?userKey=acc1&deviceType=ios&token=tok1&cloudBaseUrl=" + encodedCloudUrl()
                                          + (agent ? "" : "&isCustomerUser=true"));
        EXPECT_EQ(received[0].header("Cookie"), "") << "the jar holds cookies for this host and for the site";
        // The registration goes to the companion's host alone; the cloud site sees no request.
        EXPECT_TRUE(cloudSite().requests().empty());
    }
    // Both passes register the same token for the same account, so the set still holds one.
    EXPECT_EQ(site.companion().tokensOf("acc1"), std::set<std::string>{"tok1"});
    // Nothing the hosted service could set joins the site's kept session.
    const QVariantList saved = KeptSession::inKeyring(services->keychain()).value_or(QVariantList());
    // Only the cookie that signInToCloud() saved may be there. A second entry would mean that a
    // cookie from another host had got into the kept session.
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].toMap().value(QStringLiteral("name")).toString(), QStringLiteral("cloud.session.token"));
}

TEST_F(NotificationSettingsIntegrationTest, ACallThatWouldNameNobodyIsNotSent)
{
    struct Case {
        const char *what;
        bool cloud;
        std::optional<QString> key;
        QString token;
    };
    // A call needs both a token and a user key, or an account id on a cloud site. Each case lacks
    // one of them.
    const std::vector<Case> cases = {
        {"no token stored", false, QStringLiteral("jdoe"), QString()},
        {"server user without key", false, std::nullopt, QStringLiteral("tok1")},
        {"server user with an empty key", false, QString(), QStringLiteral("tok1")},
        {"cloud user without account id", true, std::nullopt, QStringLiteral("tok1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        site.clearRequests();
        if (c.cloud)
            signInToCloud(c.key);
        else
            signInToServer(c.key);
        storeToken(c.token);
        // Both directions are tried, because a withdrawal without a key or token is just as
        // pointless as a registration and must be held back too.
        for (const bool on : {true, false}) {
            user()->switchIsOn = on;
            // The flag starts on, so the check below shows that a sync which sends nothing still
            // turns it off.
            user()->isNotificationEnabled = true;
            NotificationSettings settings;
            // An empty query stands for a call that cannot be made.
            EXPECT_EQ(settings.pushRegistrationQuery(), QString());
            const Outcome outcome = sync(settings);
            EXPECT_FALSE(outcome.succeeded);
            EXPECT_EQ(outcome.message, QStringLiteral("error"));
            ASSERT_TRUE(outcome.failure.has_value());
            EXPECT_FALSE(outcome.failure->statusCode.has_value());
            EXPECT_FALSE(user()->isNotificationEnabled);
        }
        EXPECT_TRUE(companionRequests().empty());
    }
}

TEST_F(NotificationSettingsIntegrationTest, EveryValueIsEncodedOnItsOwn)
{
    // Key and token hold characters that would break the query if sent raw: & would start a new
    // parameter and # would end the query. Encoded one by one, "t=1+2#3/4" becomes
    // t%3D1%2B2%233%2F4, while the separators between the parameters stay as they are.
    signInToServer(QStringLiteral("a&b+c"));
    storeToken(QStringLiteral("t=1+2#3/4"));
    user()->switchIsOn = true;
    NotificationSettings settings;
    EXPECT_EQ(settings.pushRegistrationQuery(), QStringLiteral("?userKey=a%26b%2Bc&deviceType=ios&token=t%3D1%2B2%233%2F4"));
    EXPECT_TRUE(sync(settings).succeeded);
    ASSERT_EQ(companionRequests().size(), 1u);
    EXPECT_EQ(companionRequests()[0].target, kNotificationSettingsCustomer + "?userKey=a%26b%2Bc&deviceType=ios&token=t%3D1%2B2%233%2F4");
    // The companion has decoded the values back to the originals, so nothing was encoded twice.
    EXPECT_EQ(site.companion().tokensOf("a&b+c"), std::set<std::string>{"t=1+2#3/4"});
    // TearDown() looks only for "tok1", so this token needs its own check, for a piece of its
    // encoded form and a piece of its plain one.
    EXPECT_FALSE(logText().contains(QStringLiteral("2%233")) || logText().contains(QStringLiteral("#3/4")));
}

TEST_F(NotificationSettingsIntegrationTest, OnThenOffBeforeTheAnswerEndsWithdrawn)
{
    signInToServer();
    storeToken(QStringLiteral("tok1"));
    // The registration is slow, the withdrawal quick: sent together, the withdrawal would be
    // answered first and the late registration would win.
    site.script("POST", kNotificationSettingsCustomer, Reply::json("{}").withDelay(400));
    const std::shared_ptr<NotificationSettings> settings = NotificationSettings::forSignIn();
    user()->switchIsOn = true;
    const auto on = startSync(*settings);
    // No event loop runs between the two starts, so the switch is already off when the first
    // request is answered. That request is a registration all the same: its direction was settled
    // when the sync was started.
    user()->switchIsOn = false;
    const auto off = startSync(*NotificationSettings::forSignIn());
    ASSERT_TRUE(QTest::qWaitFor([&] { return on->has_value() && off->has_value(); }, 10000));
    EXPECT_TRUE((*on)->succeeded);
    EXPECT_TRUE((*off)->succeeded);
    const auto received = companionRequests();
    // The order matters as much as the count: the withdrawal has to reach the companion last for
    // the user to end up withdrawn.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].path, kNotificationSettingsCustomer);
    EXPECT_EQ(received[1].path, kNotificationSettingsCustomerLogout);
    EXPECT_FALSE(user()->isNotificationEnabled);
}

TEST_F(NotificationSettingsIntegrationTest, ReSyncsDuringOneCallBecomeOneCallAfterIt)
{
    signInToServer();
    storeToken(QStringLiteral("tok1"));
    user()->switchIsOn = true;
    site.script("POST", kNotificationSettingsCustomer, Reply::json("{}").withDelay(300));
    // Screens of one sign-in share the service.
    const std::shared_ptr<NotificationSettings> home = NotificationSettings::forSignIn();
    const std::shared_ptr<NotificationSettings> tab = NotificationSettings::forSignIn();
    ASSERT_EQ(home, tab);
    std::vector<std::shared_ptr<std::optional<Outcome>>> outcomes = {startSync(*home)};
    // The first request has to be on its way before the others are started, so that they really
    // come during a running call. Its 300 ms delay leaves time for that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return companionRequests().size() == 1; }, 10000));
    // The starts go to tab, home and tab again, which are one object, so it makes no difference
    // which screen asks.
    for (int i = 0; i < 3; ++i)
        outcomes.push_back(startSync(i % 2 ? *home : *tab));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return std::all_of(outcomes.begin(), outcomes.end(), [](const auto &o) { return o->has_value(); });
    }, 10000));
    for (const auto &o : outcomes)
        EXPECT_TRUE((*o)->succeeded);
    // Four syncs make two requests: the running one, and a single one that answers the three that
    // were waiting. Each of the four still gets its own completion.
    EXPECT_EQ(companionRequests().size(), 2u);
    EXPECT_TRUE(user()->isNotificationEnabled);
}

TEST_F(NotificationSettingsIntegrationTest, AWaitingCallOfAnEndedSignInIsNotSent)
{
    signInToServer();
    storeToken(QStringLiteral("tok1"));
    user()->switchIsOn = true;
    site.script("POST", kNotificationSettingsCustomer, Reply::json("{}").withDelay(300));
    std::shared_ptr<NotificationSettings> settings = NotificationSettings::forSignIn();
    const auto first = startSync(*settings);
    // This one has to wait for the first, so it is still unsent when the user's records are
    // deleted below.
    const auto queued = startSync(*settings);
    // The user signs out while the first call runs.
    {
        // Removing the stored user is what ends the sign-in here; the service is not told
        // directly.
        CoreDataStack store;
        store.deleteAll(UserInfo::entity());
        store.deleteAll(UserDetails::entity());
        store.saveContext();
    }
    EXPECT_NE(NotificationSettings::forSignIn(), settings) << "a new sign-in gets a service of its own";
    // The test gives up its own reference while a call is running and another waits. Both
    // completions must still come, or a caller would wait forever.
    settings.reset();   // the screens went; the call still settles
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->has_value() && queued->has_value(); }, 10000));
    // The call already started runs to its end and reports success. The waiting one fails without
    // being sent, which is why the companion sees one request.
    EXPECT_TRUE((*first)->succeeded);
    EXPECT_FALSE((*queued)->succeeded);
    EXPECT_EQ(companionRequests().size(), 1u);
}

} // namespace
