/*
 * Runs the sign-in end to end against fake server and cloud sites and checks what it sends,
 * reports, shows and stores. A run scripts the fake site's answers where the default ones won't
 * do, starts a login, spins the event loop until the completion fills an Outcome, then inspects
 * the recorded requests, the alert and the cookies in the keyring. Server sites go from the form
 * login to the JSON login, cloud sites from the form login to the cloud authentication. Tests that
 * loop over cases reuse one fixture, so scripts, requests and alerts have to be cleared between
 * cases.
 */
#include "session/CommonLogin.h"
#include "SessionScreenTest.h"

#include "site/Common.h"
#include "platform/core/UserDefaults.h"
#include "site/CookieStore.h"
#include "support/KeptSession.h"
#include "platform/core/AppSettings.h"
#include "platform/core/Services.h"

#include <QLabel>

namespace {

using testsite::Reply;

// What the completion was called with. A failure is present only when the sign-in hands the
// problem back to its caller; a refusal it has already shown to the user arrives as succeeded
// false with no failure.
struct Outcome {
    bool succeeded = false;
    std::optional<HttpErrorHandler> failure;
};

class CommonLoginTest : public SessionScreenTest {
protected:
    // Signs in as the sign-in screen does and waits for the one answer.
    std::optional<Outcome> signIn(const QString &password = QString::fromUtf8(kPassword))
    {
        // Stays empty until the completion runs, which is how callers tell a timeout from a
        // refusal. A fatal ASSERT can't be used in a function that returns a value, so each caller
        // asserts on the returned optional instead.
        std::optional<Outcome> outcome;
        int calls = 0;
        Common common;
        CommonLogin(common).login(screen, QString::fromUtf8(kUser), password, std::nullopt,
                     [&](bool ok, const std::optional<HttpErrorHandler> &failure) {
                         // Counted apart from the outcome, because a second call would merely
                         // overwrite the first answer and go unnoticed.
                         ++calls;
                         outcome = Outcome{ok, failure};
                     });
        (void)QTest::qWaitFor([&] { return outcome.has_value(); }, 10000);
        // Anything late would show up now.
        QTest::qWait(0);
        // At most one rather than exactly one: with no answer in ten seconds the count is zero,
        // and the caller's ASSERT_TRUE(outcome) reports that.
        EXPECT_LE(calls, 1) << "the completion runs once";
        return outcome;
    }

    // Reads the names back from the keyring itself, so the tests see what was really stored.
    // Nothing stored gives an empty list, and the order of the entries is kept, which matters to
    // the exact list comparisons.
    QStringList savedCookieNames() const
    {
        QStringList names;
        for (const QVariant &entry : KeptSession::inKeyring(services->keychain()).value_or(QVariantList()))
            names.append(entry.toMap().value(QStringLiteral("name")).toString());
        return names;
    }

    // A session saved by an earlier sign-in, which a failed one must leave alone.
    void saveEarlierSession()
    {
        // The name differs from the JSESSIONID that a successful sign-in stores, so the name alone
        // shows which session the keyring holds afterwards.
        QVariantMap cookie;
        cookie.insert(QStringLiteral("name"), QStringLiteral("earlier"));
        cookie.insert(QStringLiteral("value"), QStringLiteral("v"));
        cookie.insert(QStringLiteral("domain"), QStringLiteral("127.0.0.1"));
        cookie.insert(QStringLiteral("path"), QStringLiteral("/"));
        SavedSession::current()->save(QVariantList{cookie});
    }

    // Looks up by path alone: the recorded target also carries the query "?os_authType=none".
    std::vector<testsite::RecordedRequest> jsonLogins() const { return site.requestsTo("/rest/tsv/1.0/authenticate"); }

    // The form login reports its result through flags in a JSON body, so a refusal is scripted
    // here without an error status.
    static Reply formAnswer(const std::string &body) { return Reply::json(body); }
};

TEST_F(CommonLoginTest, FormLoginWithASessionSucceedsAndStoresItsCookie)
{
    const auto outcome = signIn();
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->succeeded);
    EXPECT_FALSE(outcome->failure);
    EXPECT_EQ(savedCookieNames(), QStringList{QStringLiteral("JSESSIONID")});
    const auto logins = site.requestsTo("/servicedesk/customer/user/login");
    ASSERT_EQ(logins.size(), 1u);
    // The password "s3cret pa+ss" has a space and a plus on purpose. Form encoding turns the space
    // into "+" and the plus into "%2B"; leaving the plus as it is would make the server read a
    // second space.
    EXPECT_EQ(logins[0].body, "os_username=jane&os_password=s3cret+pa%2Bss&os_cookie=true");
    EXPECT_EQ(logins[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_TRUE(jsonLogins().empty());
    EXPECT_EQ(alert(), nullptr);
}

TEST_F(CommonLoginTest, AServerSiteWhoseFormSaysNothingGoesOnToTheJsonLogin)
{
    // An empty object sets no flag at all, neither success nor any refusal, and that is what sends
    // a server site on to the JSON login.
    site.script("POST", "/servicedesk/customer/user/login", formAnswer("{}"));
    const auto outcome = signIn();
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->succeeded);
    const auto json = jsonLogins();
    ASSERT_EQ(json.size(), 1u);
    EXPECT_EQ(json[0].method, "POST");
    EXPECT_EQ(json[0].target, "/rest/tsv/1.0/authenticate?os_authType=none");
    EXPECT_EQ(json[0].header("Content-Type"), "application/json");
    // Compared as exact text, so the order of the keys counts too. The password goes out unescaped
    // here, unlike in the form body, and "rememberMe" is the string "true", not a boolean.
    EXPECT_EQ(json[0].body, R"({"username":"jane","password":"s3cret pa+ss","rememberMe":"true",)"
                            R"("targetUrl":"/servicedesk/customer/portal/1"})");
    EXPECT_EQ(savedCookieNames(), QStringList{QStringLiteral("JSESSIONID")});
    EXPECT_EQ(alert(), nullptr);
}

// Whatever the JSON login answers without a session is a refusal, and a refusal keeps the
// session saved before.
TEST_F(CommonLoginTest, AJsonLoginWithoutASessionFailsAndKeepsTheSavedCookies)
{
    struct Case {
        const char *name;
        Reply answer;
        QString alert;
    };
    // The known wrong-password message is replaced by the application's own text, while another
    // message becomes the alert's title unchanged. The last row shows that "loginSucceeded" counts
    // for nothing when the status is 500.
    const Case cases[] = {
        {"wrong password", Reply::json(R"({"message":"Incorrect username or password."})", 401), text("unAuthorized")},
        {"empty answer, no cookie", Reply::json("{}"), text("unAuthorized")},
        {"other message, no cookie", Reply::json(R"({"message":"<b>Account locked</b>"})"),
         QStringLiteral("<b>Account locked</b>")},
        {"loginSucceeded on an error status", Reply::json(R"({"loginSucceeded":true})", 500), text("unAuthorized")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the previous case's requests would still be counted, and the check for a
        // single JSON login would fail from the second case on.
        site.clearScripts();
        site.clearRequests();
        saveEarlierSession();
        site.script("POST", "/servicedesk/customer/user/login", formAnswer("{}"));
        site.script("POST", "/rest/tsv/1.0/authenticate", c.answer);
        const auto outcome = signIn();
        ASSERT_TRUE(outcome);
        EXPECT_FALSE(outcome->succeeded);
        EXPECT_FALSE(outcome->failure) << "the sign-in has told the user itself";
        ASSERT_TRUE(waitForAlert());
        EXPECT_EQ(alertTitle(), c.alert);
        EXPECT_EQ(alert()->message(), QString());
        // Server texts are shown as they stand, never as markup.
        auto *title = qobject_cast<QLabel *>(UiDriver::findByText(window.get(), c.alert));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->textFormat(), Qt::PlainText);
        EXPECT_EQ(savedCookieNames(), QStringList{QStringLiteral("earlier")});
        EXPECT_EQ(jsonLogins().size(), 1u) << "the JSON login is never followed by another";
        // Closes the alert so that the next case's wait can't be satisfied by this one.
        ASSERT_TRUE(alert()->triggerAction(text("ok")));
    }
}

TEST_F(CommonLoginTest, EachFlagOfTheFormEndsTheAttemptItsOwnWay)
{
    struct Case {
        const char *answer;
        bool succeeded;
        QString alert;   // empty: none
        bool jsonLogin;
    };
    // Rows with two flags fix the precedence: "captchaFailure" wins over "loginError", and so does
    // "loginSucceeded", which ends in success without an alert. In the last row neither the text
    // "true" nor the number 1 counts as a set flag, so the form has said nothing and the
    // unscripted JSON login then succeeds.
    const Case cases[] = {
        {R"({"captchaFailure":true,"loginError":true})", false, text("captchaHelp"), false},
        // A refusal is told, never silent: a wrong password must not look like a lost click.
        {R"({"loginFailedByPermissions":true})", false, text("noPermission"), false},
        {R"({"passwordResetRequired":true})", false, text("passwordResetRequired"), false},
        {R"({"communicationError":true})", false, text("unableToConnect"), false},
        {R"({"loginError":true})", false, text("unAuthorized"), false},
        {R"({"loginSucceeded":true,"loginError":true})", true, {}, false},
        // Only the boolean counts: the text "true" is no sign-in, so the JSON login follows.
        {R"({"loginSucceeded":"true","loginError":1})", true, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        site.clearScripts();
        site.clearRequests();
        site.script("POST", "/servicedesk/customer/user/login", formAnswer(c.answer));
        const auto outcome = signIn();
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->succeeded, c.succeeded);
        EXPECT_FALSE(outcome->failure);
        // Every recognised flag, good or bad, ends the attempt at the form; only the row without
        // one may reach the JSON login.
        EXPECT_EQ(jsonLogins().size(), c.jsonLogin ? 1u : 0u);
        if (c.alert.isEmpty()) {
            EXPECT_EQ(alert(), nullptr) << alertTitle().toStdString();
        } else {
            ASSERT_TRUE(waitForAlert());
            EXPECT_EQ(alertTitle(), c.alert);
            ASSERT_TRUE(alert()->triggerAction(text("ok")));
        }
    }
}

// An error status differs from an answer without flags: the 404 stops the attempt before the JSON
// login, and the failure goes to the caller with its status and no alert, leaving the caller to
// show it.
TEST_F(CommonLoginTest, AFailedFormRequestOnAServerSiteIsHandedBackUntried)
{
    site.script("POST", "/servicedesk/customer/user/login", Reply::html("<html>missing</html>", 404));
    const auto outcome = signIn();
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->succeeded);
    ASSERT_TRUE(outcome->failure);
    EXPECT_EQ(outcome->failure->statusCode, 404);
    EXPECT_TRUE(jsonLogins().empty());
    EXPECT_EQ(alert(), nullptr);
}

TEST_F(CommonLoginTest, ACloudSiteFallsBackToTheCloudAuthenticationAndShowsItsDetail)
{
    testsite::FakeSite &cloud = cloudSite();
    cloud.addUser("jane@example.com", "right");
    // Has to come before the login, which is given only the screen and the credentials and no site
    // address.
    storeSite(cloudUrl());
    std::optional<Outcome> outcome;
    CommonLogin().login(screen, QStringLiteral("jane@example.com"), QStringLiteral("wrong"), std::nullopt,
                   [&](bool ok, const std::optional<HttpErrorHandler> &failure) { outcome = Outcome{ok, failure}; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 10000));
    EXPECT_FALSE(outcome->succeeded);
    EXPECT_FALSE(outcome->failure);
    const auto auth = cloud.requestsTo("/jsd-login/v1/authentication/authenticate");
    ASSERT_EQ(auth.size(), 1u);
    EXPECT_EQ(auth[0].body, R"({"email":"jane@example.com","password":"wrong"})");
    // The wildcard Accept header belongs to the path taken after a failed form request. Here the
    // form request was answered but did not sign the user in, so the header must not contain it.
    EXPECT_EQ(auth[0].header("Accept").find("*/*"), std::string::npos) << "only after a failed request";
    ASSERT_TRUE(waitForAlert());
    // This is the server's own detail text, hence a literal instead of a lookup through text().
    EXPECT_EQ(alertTitle(), QStringLiteral("Your email or password is incorrect."));
    EXPECT_TRUE(cloud.requestsTo("/rest/tsv/1.0/authenticate").empty());

    ASSERT_TRUE(alert()->triggerAction(text("ok")));
    // The outcome still holds the refusal; left in place, it would end the next wait at once and
    // the old result would be checked.
    outcome.reset();
    CommonLogin().login(screen, QStringLiteral("jane@example.com"), QStringLiteral("right"), std::nullopt,
                   [&](bool ok, const std::optional<HttpErrorHandler> &failure) { outcome = Outcome{ok, failure}; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 10000));
    EXPECT_TRUE(outcome->succeeded);
    EXPECT_TRUE(savedCookieNames().contains(QStringLiteral("JSESSIONID")));
}

// The shipped cloud suffix starts with its dot, as the suite's does: a form request that
// fails on a tenant's host goes on to the cloud authentication, with "Accept": "*/*".
TEST_F(CommonLoginTest, AFailedFormRequestOnACloudSiteGoesOnToTheCloudAuthentication)
{
    // A precondition of the test: it fails here, with a clear cause, if the configured suffix has
    // lost its dot.
    ASSERT_TRUE(platform::Services::current().settings->cloudDomainSuffix().startsWith(u'.'));
    testsite::FakeSite &cloud = cloudSite();
    cloud.addUser("jane@example.com", "right");
    storeSite(cloudUrl());
    Reply dropped;
    dropped.drop = true;
    // Two ways to fail, an error page with status 502 and a connection dropped without any answer,
    // must both lead to the same fallback.
    for (const Reply &failed : {Reply::html("<html>Bad gateway</html>", 502), dropped}) {
        SCOPED_TRACE(failed.drop ? "no answer" : "an error page");
        cloud.clearScripts();
        cloud.clearRequests();
        cloud.script("POST", "/servicedesk/customer/user/login", failed);
        std::optional<Outcome> outcome;
        CommonLogin().login(screen, QStringLiteral("jane@example.com"), QStringLiteral("right"), std::nullopt,
                            [&](bool ok, const std::optional<HttpErrorHandler> &failure) { outcome = Outcome{ok, failure}; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 10000));
        EXPECT_TRUE(outcome->succeeded);
        const auto auth = cloud.requestsTo("/jsd-login/v1/authentication/authenticate");
        ASSERT_EQ(auth.size(), 1u);
        EXPECT_EQ(auth[0].header("Accept"), "*/*");
        EXPECT_TRUE(savedCookieNames().contains(QStringLiteral("JSESSIONID")));
    }
}

// The cloud authentication signs in only when it proves a session: a 2xx page or a JSON
// answer that sets no cookie is no sign-in, and what it cannot tell itself (a page, an
// error without "errorDetail") is handed back to be shown as every failure is.
TEST_F(CommonLoginTest, TheCloudAuthenticationSignsInOnlyWithProofOfASession)
{
    testsite::FakeSite &cloud = cloudSite();
    storeSite(cloudUrl());
    // Each row sets exactly one of the last two fields: a failure is either handed back with its
    // status or told by the sign-in's own alert, never both.
    struct Case {
        const char *name;
        Reply form;
        Reply authentication;
        std::optional<int> handedBack;  // the failure's status
        bool refusedAlert;              // "unAuthorized" shown by the sign-in itself
    };
    // The form's answer, whether it lacks flags or fails outright, does not change the verdict;
    // the authentication's answer does. A page is handed back even with status 200, whereas JSON
    // without a cookie is refused with an alert.
    const Case cases[] = {
        {"unsuccessful form, a page", formAnswer("{}"), Reply::html("<html>Welcome</html>"), 200, false},
        {"unsuccessful form, JSON without a session", formAnswer("{}"), Reply::json(R"({"redirectUrl":"/"})"),
         std::nullopt, true},
        {"unsuccessful form, a bad gateway", formAnswer("{}"), Reply::html("<html>Bad gateway</html>", 502), 502, false},
        {"failed form, a page", Reply::html("<html>down</html>", 500), Reply::html("<html>ok</html>"), 200, false},
        {"failed form, JSON without a session", Reply::html("<html>down</html>", 500), Reply::json("{}"), std::nullopt,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cloud.clearScripts();
        cloud.clearRequests();
        saveEarlierSession();
        cloud.script("POST", "/servicedesk/customer/user/login", c.form);
        // Both answers are scripted, so the credentials used below play no part in the result.
        cloud.script("POST", "/jsd-login/v1/authentication/authenticate", c.authentication);
        std::optional<Outcome> outcome;
        CommonLogin().login(screen, QStringLiteral("jane@example.com"), QStringLiteral("pw"), std::nullopt,
                            [&](bool ok, const std::optional<HttpErrorHandler> &failure) { outcome = Outcome{ok, failure}; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 10000));
        QTest::qWait(0);
        EXPECT_FALSE(outcome->succeeded);
        // Two empty optionals compare equal, so the rows with nullopt pass when no failure is
        // handed back.
        EXPECT_EQ(outcome->failure ? outcome->failure->statusCode : std::nullopt, c.handedBack);
        EXPECT_EQ(cloud.requestsTo("/jsd-login/v1/authentication/authenticate").size(), 1u);
        // The earlier session must survive whichever way the attempt fails.
        EXPECT_EQ(savedCookieNames(), QStringList{QStringLiteral("earlier")});
        if (c.refusedAlert) {
            ASSERT_TRUE(waitForAlert());
            EXPECT_EQ(alertTitle(), text("unAuthorized"));
            ASSERT_TRUE(alert()->triggerAction(text("ok")));
        } else {
            EXPECT_EQ(alert(), nullptr) << alertTitle().toStdString();
        }
    }
}

} // namespace
