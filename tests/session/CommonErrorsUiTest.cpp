#include "SessionScreenTest.h"

#include "site/CoreDataStack.h"
#include "site/UserInfo.h"
#include "app/SwitcherScreen.h"
#include "platform/core/ManualClock.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/ActivityIndicator.h"
#include "session/CommonErrors.h"
#include "session/RefusalTable.h"
#include "session/CancelAllSessionTasks.h"
#include "session/CommonLogout.h"
#include "session/LoginApi.h"
#include "platform/core/CookieJar.h"
#include "platform/core/HttpClient.h"
#include "site/SavedSession.h"
#include "support/KeptSession.h"

namespace {

using testsite::Reply;

class CommonErrorsTest : public SessionScreenTest {
protected:
    void SetUp() override
    {
        SessionScreenTest::SetUp();
        errors = new CommonErrors(screen);
    }

    // Hands the failure over as a list screen does: page mode, or alert mode.
    void handle(const std::optional<HttpErrorHandler> &error, bool pageMode)
    {
        errors->handleError(screen, !pageMode, pageMode ? list : nullptr, error, nullptr, [this](bool again) {
            retries.append(again);
        });
    }

    // A resource that fails with 401 until the site is told otherwise, and the retry a
    // screen makes: fetch again, and hand a new failure over again.
    void retryingFetch(bool pageMode)
    {
        RestPromise answer = fetch();
        answer.catchError(&context, [this, pageMode](const HttpErrorHandler &error) {
            errors->handleError(screen, !pageMode, pageMode ? list : nullptr, error, nullptr, [this, pageMode](bool again) {
                retries.append(again);
                retryingFetch(pageMode);
            });
        });
        answer.done(&context, [this](const platform::Json &) { ++successes; });
    }

    void routeResource(int status)
    {
        site.route("GET", "/rest/test/resource", [status](const testsite::RecordedRequest &) {
            return status == 200 ? Reply::json(R"({"ok":true})") : Reply::empty(status);
        });
    }

    // What a refusal shows once the one silent re-login did not lift it.
    struct Refusal {
        const char *pageTitle;
        const char *pageDetail;
        const char *pageImage; // null where the page's picture is not what the case is about
        const char *alertTitle;
    };

    // Alert mode, then page mode, each past the re-login window: the refused resource is
    // asked for twice around one re-login, and the refusal is shown without a sign-out.
    void expectOneReloginThenShown(const Refusal &shown)
    {
        for (const bool pageMode : {false, true}) {
            SCOPED_TRACE(pageMode ? "page mode" : "alert mode");
            site.clearRequests();
            retries.clear();
            platform::EmptyStatePage::detach(list);
            services->clock().advance(qint64(CommonErrors::reloginRetryWindowSeconds + 1) * 1000);
            retryingFetch(pageMode);
            if (pageMode)
                ASSERT_TRUE(QTest::qWaitFor([&] { return page() != nullptr; }, 10000));
            else
                ASSERT_TRUE(waitForAlert());
            QTest::qWait(0);
            EXPECT_EQ(formLogins().size(), 1u) << "one re-login, not a loop";
            EXPECT_EQ(retries, QList<bool>{true});
            EXPECT_EQ(site.requestsTo("/rest/test/resource").size(), 2u);
            if (pageMode) {
                EXPECT_EQ(page()->title(), text(shown.pageTitle));
                EXPECT_EQ(page()->detail(), text(shown.pageDetail));
                if (shown.pageImage) {
                    EXPECT_EQ(errors->config->imageStringName, QString::fromLatin1(shown.pageImage));
                }
            } else {
                EXPECT_EQ(alertTitle(), text(shown.alertTitle));
                ASSERT_TRUE(alert()->triggerAction(text("ok")));
            }
            EXPECT_TRUE(CoreDataStack().fetchOrCreate<UserInfo>()->url) << "a refusal is no sign-out";
        }
    }

    CommonErrors *errors = nullptr;
    QList<bool> retries;
    int successes = 0;
};

struct FailureCase {
    const char *name;
    std::function<HttpErrorHandler(CommonErrorsTest &)> failure;  // none: no failure value
    QString alertTitle;
    QString alertMessage;
    // Page mode: the page's title and detail keys, or empty when the alert shows there too.
    const char *pageTitle;
    const char *pageDetail;
};

TEST_F(CommonErrorsTest, EachFailureEndsInItsAlertOrPageInBothModes)
{
    auto reply = [](Reply r) { return [r](CommonErrorsTest &t) { return t.failureOf(r); }; };
    const std::vector<FailureCase> cases = {
        {"captcha header wins over status and body",
         reply(Reply::json(R"({"errorMessage":"x"})", 401).withHeader("X-Authentication-Denied-Reason", "CAPTCHA_CHALLENGE")),
         text("captchaHelp"), {}, nullptr, nullptr},
        {"403 without a body", reply(Reply::empty(403)), text("noPermission"), {}, "permissionTitle", "customerRequestsError"},
        {"404 without a body", reply(Reply::empty(404)), text("customerRequestsError"), {}, "permissionTitle",
         "customerRequestsError"},
        {"500 with an HTML page", reply(Reply::html("<html><body>Oops</body></html>", 500)), text("internalServerError"),
         {}, "internalServerError", "internalServerError"},
        {"502 empty", reply(Reply::empty(502)), text("unableToConnect"), {}, "connectionTimedOut", "connectionTimedOut"},
        {"no answer at all", reply([] { Reply r; r.drop = true; return r; }()), text("unableToConnect"), {},
         "connectionTimedOut", "connectionTimedOut"},
        {"field errors", reply(Reply::json(R"({"errors":[{"field":"email","errorMessage":"Bad"},{"field":"x"}]})", 400)),
         text("error"), QStringLiteral("email : Bad\n"), nullptr, nullptr},
        {"other text members but the reason code",
         reply(Reply::json(R"({"reasonCode":"x","message":"m","n":1})", 400)), text("error"), QStringLiteral("m\n"),
         nullptr, nullptr},
        {"error message with an empty errors list",
         reply(Reply::json(R"({"errors":[],"errorMessage":"<i>plain</i>"})", 401)), text("error"),
         QStringLiteral("<i>plain</i>"), nullptr, nullptr},
        {"no failure value", nullptr, text("unableToConnect"), {}, "noConnectionTitle", "unableToConnect"},
    };
    for (const FailureCase &c : cases) {
        for (const bool pageMode : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (pageMode ? " (page mode)" : " (alert mode)"));
            std::optional<HttpErrorHandler> error;
            if (c.failure)
                error = c.failure(*this);
            site.clearRequests();
            platform::EmptyStatePage::detach(list);
            handle(error, pageMode);
            QTest::qWait(0);
            if (pageMode && c.pageTitle) {
                EXPECT_EQ(alert(), nullptr) << alertTitle().toStdString();
                ASSERT_NE(page(), nullptr);
                EXPECT_EQ(page()->title(), text(c.pageTitle));
                EXPECT_EQ(page()->detail(), text(c.pageDetail));
                EXPECT_EQ(page()->button()->title(), text("tapAgain"));
                EXPECT_FALSE(page()->imageLabel()->pixmap().isNull());
            } else {
                ASSERT_NE(alert(), nullptr);
                EXPECT_EQ(alertTitle(), c.alertTitle);
                EXPECT_EQ(alert()->message(), c.alertMessage);
                EXPECT_EQ(page(), nullptr);
                if (!c.alertMessage.isEmpty()) {
                    auto *label = qobject_cast<QLabel *>(UiDriver::findByText(window.get(), c.alertMessage.trimmed()));
                    if (label) {
                        EXPECT_EQ(label->textFormat(), Qt::PlainText);
                    }
                }
                ASSERT_TRUE(alert()->triggerAction(text("ok")));
            }
            EXPECT_TRUE(formLogins().empty()) << "none of these signs in again";
            EXPECT_TRUE(retries.isEmpty()) << "an alert or a page never retries by itself";
        }
    }
}

TEST_F(CommonErrorsTest, APageRetriesOnItsButtonOnlyAndDrawsTheCurrentDescription)
{
    handle(failureOf(Reply::empty(500)), true);
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(errors->config->app, EmptyStateApp::internalServerError);
    EXPECT_EQ(errors->config->imageStringName, QStringLiteral("noInternet"));
    EXPECT_TRUE(errors->config->isLoading);
    EXPECT_EQ(errors->config->controller, screen);

    QTest::mouseClick(page(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(retries.isEmpty()) << "a tap beside the button does nothing";
    ASSERT_TRUE(UiDriver::click(page()->button()));
    EXPECT_EQ(retries, QList<bool>{true});

    // A description changed later shows the next time the page is shown.
    errors->config->app = EmptyStateApp::noPortals;
    page()->reloadEmptyState();
    EXPECT_EQ(page()->title(), text("noPortalsFound"));
    EXPECT_EQ(page()->detail(), text("fieldNotFound"));

    // Once the object is gone its page no longer redraws or retries.
    delete errors;
    errors = nullptr;
    UiDriver::click(page() ? page()->button() : nullptr);
    EXPECT_EQ(retries, QList<bool>{true});
}

TEST_F(CommonErrorsTest, AnEndedSessionSignsInSilentlyOnceAndRetries)
{
    storeCredentials();
    site.script("GET", "/rest/test/resource", Reply::empty(401), 1);
    routeResource(200);
    auto *indicator = new platform::ActivityIndicator(screen->view());
    RestPromise first = fetch();
    first.catchError(&context, [&](const HttpErrorHandler &error) {
        errors->handleError(screen, true, list, error, indicator, [&](bool again) {
            retries.append(again);
            fetch().done(&context, [&](const platform::Json &) { ++successes; });
        });
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return successes == 1; }, 10000));
    QTest::qWait(0);
    EXPECT_EQ(retries, QList<bool>{true});
    ASSERT_EQ(formLogins().size(), 1u);
    EXPECT_EQ(formLogins()[0], "os_username=jane&os_password=s3cret+pa%2Bss&os_cookie=true");
    EXPECT_EQ(alert(), nullptr) << alertTitle().toStdString();
    EXPECT_FALSE(indicator->isAnimating());
    // The retry went with the new session.
    const auto fetches = site.requestsTo("/rest/test/resource");
    ASSERT_EQ(fetches.size(), 2u);
    EXPECT_NE(fetches[1].header("Cookie").find("JSESSIONID="), std::string::npos);
}

TEST_F(CommonErrorsTest, ASiteThatKeepsRefusingIsShownAfterOneReloginInBothModes)
{
    storeCredentials();
    routeResource(401);
    expectOneReloginThenShown({"authorizationTitle", "unAuthorizedError", "Authorization", "unAuthorizedError"});
}

// A 403 with a body may be an ended session too: one silent re-login, even where the screen
// asked for an alert; when the retry is refused again, the refusal is shown.
TEST_F(CommonErrorsTest, ARefusalWithABodySignsInOnceThenShowsTheMissingPermission)
{
    storeCredentials();
    site.route("GET", "/rest/test/resource", [](const testsite::RecordedRequest &) {
        return Reply::json(R"({"errorMessage":"You are not allowed"})", 403);
    });
    expectOneReloginThenShown({"permissionTitle", "customerRequestsError", nullptr, "noPermission"});
}

TEST_F(CommonErrorsTest, ALaterEndOfTheSessionMaySignInAgain)
{
    storeCredentials();
    routeResource(200);
    for (int round = 0; round < 2; ++round) {
        site.script("GET", "/rest/test/resource", Reply::empty(401), 1);
        const int before = successes;
        RestPromise answer = fetch();
        answer.catchError(&context, [&](const HttpErrorHandler &error) {
            handle(error, false);
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return retries.size() == round + 1; }, 10000));
        Q_UNUSED(before)
        services->clock().advance(qint64(CommonErrors::reloginRetryWindowSeconds + 1) * 1000);
    }
    EXPECT_EQ(formLogins().size(), 2u);
    EXPECT_EQ(alert(), nullptr) << alertTitle().toStdString();
}

TEST_F(CommonErrorsTest, AFailedReloginIsShownOnlyWhenTheSignInHandsBackAFailure)
{
    // The site's sign-in itself fails: the failure is shown in the screen's mode.
    storeCredentials();
    const HttpErrorHandler ended = failureOf(Reply::empty(401));
    site.script("POST", "/servicedesk/customer/user/login", Reply::html("<html>down</html>", 500));
    handle(ended, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page() != nullptr; }, 10000));
    EXPECT_EQ(page()->title(), text("authorizationTitle"));
    EXPECT_EQ(alert(), nullptr);

    // A wrong stored password: the sign-in tells the user itself, nothing is added.
    site.clearScripts();
    storeCredentials(QStringLiteral("changed"));
    handle(failureOf(Reply::empty(401)), false);
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertTitle(), text("unAuthorized"));
    ASSERT_TRUE(alert()->triggerAction(text("ok")));
    QTest::qWait(0);
    EXPECT_EQ(alert(), nullptr);
    EXPECT_TRUE(retries.isEmpty());
}

TEST_F(CommonErrorsTest, WithoutStoredCredentialsTheUserIsOfferedToSignOut)
{
    // A request still on its way when the user signs out.
    site.script("GET", "/rest/test/slow", [] { Reply r; r.hang = true; return r; }());
    RestPromise slow = fetch("/rest/test/slow");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !site.requestsTo("/rest/test/slow").empty(); }, 10000));

    handle(failureOf(Reply::empty(401)), true);
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertTitle(), text("unAuthorizedError"));
    EXPECT_TRUE(formLogins().empty());
    EXPECT_EQ(CoreDataStack().fetchOrCreate<UserInfo>()->url, serverUrl()) << "nothing happens before the tap";
    platform::AlertAction *ok = alert()->action(text("ok"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->style(), platform::AlertAction::Style::Cancel);

    ASSERT_TRUE(UiDriver::clickText(window.get(), text("ok")));
    ASSERT_TRUE(settled(slow));
    ASSERT_TRUE(slow.isRejected());
    EXPECT_FALSE(slow.error()->statusCode) << "cancelled, not answered";
    EXPECT_FALSE(CoreDataStack().fetchOrCreate<UserInfo>()->url);
    EXPECT_EQ(services->defaults().stringValue(QStringLiteral("DefaultURL")), serverUrl());
    // The launch router takes over and, with nobody signed in, gives way to the site screen.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rootIsSiteScreen(); }, 10000));
}

// A keyring that does not answer is not a lost password: the user is told, stays signed in,
// and signs in silently once it answers again.
TEST_F(CommonErrorsTest, AKeyringThatTimesOutOffersARetryAndKeepsTheSession)
{
    storeCredentials();
    {
        CoreDataStack store;
        store.fetchOrCreate<UserInfo>()->isLoggedIn = true;
        ASSERT_TRUE(store.saveContext());
    }
    site.script("GET", "/rest/test/resource", Reply::empty(401), 1);
    routeResource(200);
    services->keychain().setFailure(platform::KeychainError::Code::TimedOut);
    retryingFetch(false);
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertTitle(), text("keychainUnavailable"));
    EXPECT_TRUE(formLogins().empty());
    EXPECT_TRUE(retries.isEmpty());
    EXPECT_EQ(alert()->action(text("ok")), nullptr) << "no sign-out offered";

    // Nothing of the session is gone while the alert stands.
    QTest::qWait(0);
    CoreDataStack::closeAll();
    EXPECT_TRUE(CoreDataStack().fetchOrCreate<UserInfo>()->isLoggedIn);
    EXPECT_EQ(CoreDataStack().fetchOrCreate<UserInfo>()->url, serverUrl());
    EXPECT_TRUE(services->keychain().contains(ReloginCredentials::keychainService(), ReloginCredentials::accountFor(serverUrl(), QString::fromUtf8(kUser))));
    EXPECT_FALSE(services->defaults().stringValue(ReloginCredentials::userNameKey()).isEmpty());

    // The keyring answers again: the retry signs in and the screen's work goes on.
    services->keychain().setFailure(std::nullopt);
    ASSERT_TRUE(UiDriver::clickText(window.get(), text("tapAgain")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return successes == 1; }, 10000));
    EXPECT_EQ(formLogins().size(), 1u);
    EXPECT_EQ(retries, QList<bool>{true});
    EXPECT_EQ(alert(), nullptr) << alertTitle().toStdString();
    EXPECT_TRUE(CoreDataStack().fetchOrCreate<UserInfo>()->isLoggedIn);
}


// Where each 401 and 403 leads, over real answers, by who the call went to: the site with
// the session, the site from a signed-out screen (a sign-in, a reset), or another service
// with a token of its own; answered with no body, a JSON message or a page. Each row states
// what it must lead to in an alert and on a list's page.
TEST_F(CommonErrorsTest, EachRowOfTheRefusalTableLeadsWhereItSays)
{
    using SentTo = HttpErrorHandler::SentTo;
    enum class Body { None, Message, Page };
    struct Row {
        int status;
        SentTo sentTo;
        Body body;
        // Null: one silent sign-in, then the caller's retry; "message": the answer's own
        // message in an "error" alert, on a list too; otherwise the alert's and page's titles.
        const char *alertTitle;
        const char *pageTitle;
    };
    const char *signsIn = nullptr;
    const char *message = "message";
    const std::vector<Row> rows = {
        {401, SentTo::SiteWithSession, Body::None, signsIn, signsIn},
        {401, SentTo::SiteWithSession, Body::Page, signsIn, signsIn},
        {401, SentTo::SiteWithSession, Body::Message, message, message},
        {403, SentTo::SiteWithSession, Body::None, "noPermission", "permissionTitle"},
        {403, SentTo::SiteWithSession, Body::Page, signsIn, signsIn},
        {403, SentTo::SiteWithSession, Body::Message, signsIn, signsIn},
        {401, SentTo::SiteWithoutSession, Body::None, "unAuthorized", "permissionTitle"},
        {401, SentTo::SiteWithoutSession, Body::Page, "unAuthorized", "permissionTitle"},
        {401, SentTo::SiteWithoutSession, Body::Message, message, message},
        {403, SentTo::SiteWithoutSession, Body::None, "noPermission", "permissionTitle"},
        {403, SentTo::SiteWithoutSession, Body::Page, "noPermission", "permissionTitle"},
        {403, SentTo::SiteWithoutSession, Body::Message, message, message},
        {401, SentTo::Service, Body::None, "internalServerError", "internalServerError"},
        {401, SentTo::Service, Body::Page, "internalServerError", "internalServerError"},
        {401, SentTo::Service, Body::Message, message, message},
        {403, SentTo::Service, Body::None, "internalServerError", "internalServerError"},
        {403, SentTo::Service, Body::Page, "internalServerError", "internalServerError"},
        {403, SentTo::Service, Body::Message, message, message},
    };
    storeCredentials();
    for (const Row &row : rows) {
        for (const bool pageMode : {false, true}) {
            const std::string name = std::to_string(row.status)
                                     + (row.sentTo == SentTo::SiteWithSession      ? " with the session"
                                        : row.sentTo == SentTo::SiteWithoutSession ? " signed out"
                                                                                   : " to a service")
                                     + (row.body == Body::None ? ", no body" : row.body == Body::Message ? ", a message" : ", a page")
                                     + (pageMode ? " (page mode)" : " (alert mode)");
            SCOPED_TRACE(name);
            services->clock().advance(qint64(CommonErrors::reloginRetryWindowSeconds + 1) * 1000);
            site.clearRequests();
            retries.clear();
            platform::EmptyStatePage::detach(list);
            Reply reply = row.body == Body::None      ? Reply::empty(row.status)
                          : row.body == Body::Message ? Reply::json(R"({"errorMessage":"Closed for the night"})", row.status)
                                                      : Reply::html("<html><body>Sign in</body></html>", row.status);
            site.script("GET", "/rest/test/resource", reply, 1);
            RestPromise answer = RestApi::json(callTo(row.sentTo));
            ASSERT_TRUE(settled(answer));
            ASSERT_TRUE(answer.isRejected());
            EXPECT_EQ(answer.error()->sentTo, row.sentTo);
            EXPECT_FALSE(answer.error()->outcomeUnknown()) << "a whole answer";
            handle(*answer.error(), pageMode);
            const char *expected = pageMode ? row.pageTitle : row.alertTitle;
            if (expected == signsIn) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return retries.size() == 1; }, 10000)) << alertTitle().toStdString();
                EXPECT_EQ(formLogins().size(), 1u);
                EXPECT_EQ(alert(), nullptr) << alertTitle().toStdString();
                continue;
            }
            if (expected == message || !pageMode) {
                ASSERT_TRUE(waitForAlert());
                EXPECT_EQ(page(), nullptr);
                if (expected == message) {
                    EXPECT_EQ(alertTitle(), text("error"));
                    EXPECT_EQ(alert()->message(), QStringLiteral("Closed for the night"));
                } else {
                    EXPECT_EQ(alertTitle(), text(expected));
                }
            } else {
                QTest::qWait(0);
                EXPECT_EQ(alert(), nullptr) << alertTitle().toStdString();
                ASSERT_NE(page(), nullptr);
                EXPECT_EQ(page()->title(), text(expected));
            }
            QTest::qWait(0);
            EXPECT_TRUE(formLogins().empty()) << "no sign-in for a refusal";
            EXPECT_TRUE(retries.isEmpty());
            if (alert()) {
                ASSERT_TRUE(alert()->triggerAction(text("ok")));
            }
            EXPECT_TRUE(CoreDataStack().fetchOrCreate<UserInfo>()->url) << "a refusal is no sign-out";
        }
    }
}

// A status whose body never arrived whole says nothing: no re-login for a 401, no server
// fault for a 500; the outcome is unknown.
TEST_F(CommonErrorsTest, AStatusWithoutItsWholeBodyIsNoAnswer)
{
    storeCredentials();
    for (const int status : {401, 403, 500}) {
        SCOPED_TRACE(status);
        Reply cut = Reply::json(R"({"errorMessage":"a message that never arrives whole"})", status);
        cut.cutBody = true;
        const HttpErrorHandler error = failureOf(cut);
        // Qt holds a 401's status back until its body is whole (it may still answer the
        // challenge itself): cut short, the status may not arrive at all.
        if (status == 401)
            EXPECT_TRUE(!error.statusCode || *error.statusCode == 401);
        else
            EXPECT_EQ(error.statusCode, status);
        EXPECT_TRUE(error.outcomeUnknown());
        for (const bool pageMode : {false, true}) {
            platform::EmptyStatePage::detach(list);
            handle(error, pageMode);
            QTest::qWait(0);
            if (pageMode) {
                ASSERT_NE(page(), nullptr);
                EXPECT_EQ(page()->title(), text("connectionTimedOut"));
            } else {
                ASSERT_NE(alert(), nullptr);
                EXPECT_EQ(alertTitle(), text("unableToConnect"));
                ASSERT_TRUE(alert()->triggerAction(text("ok")));
            }
        }
    }
    EXPECT_FALSE(failureOf(Reply::empty(401)).outcomeUnknown());
    EXPECT_TRUE(failureOf([] { Reply r; r.drop = true; return r; }()).outcomeUnknown());
    EXPECT_TRUE(formLogins().empty());
    EXPECT_TRUE(retries.isEmpty());
}

// Three calls go out on an ended session; the third's refusal comes after the one re-login
// has ended. Each is asked again once, with the new session, and nobody is signed in twice.
// The new session refused in its turn is shown, not signed in again.
TEST_F(CommonErrorsTest, EveryCallSentWithTheEndedSessionIsAskedAgainAfterTheOneRelogin)
{
    storeCredentials();
    routeResource(200);
    site.script("GET", "/rest/test/resource", Reply::empty(401), 2);
    site.script("GET", "/rest/test/resource", Reply::empty(401).withDelay(1500), 1);
    auto call = [this] {
        fetch()
            .done(&context, [this](const platform::Json &) { ++successes; })
            .catchError(&context, [this](const HttpErrorHandler &error) {
                handle(error, false);
            });
    };
    // The retry of each refused call: the screen's own work, asked for again.
    auto retryingCall = [this, call] {
        fetch()
            .done(&context, [this](const platform::Json &) { ++successes; })
            .catchError(&context, [this, call](const HttpErrorHandler &error) {
                errors->handleError(screen, true, nullptr, error, nullptr, [this, call](bool again) {
                    retries.append(again);
                    call();
                });
            });
    };
    retryingCall();
    retryingCall();
    retryingCall();
    ASSERT_TRUE(QTest::qWaitFor([&] { return successes == 3; }, 15000)) << alertTitle().toStdString();
    QTest::qWait(0);
    EXPECT_EQ(formLogins().size(), 1u) << "one re-login";
    EXPECT_EQ(retries, (QList<bool>{true, true, true}));
    EXPECT_EQ(alert(), nullptr) << alertTitle().toStdString();
    EXPECT_EQ(site.requestsTo("/rest/test/resource").size(), 6u);

    // The new session refused as well: the refusal is shown, no second sign-in.
    site.script("GET", "/rest/test/resource", Reply::empty(401), 1);
    call();
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertTitle(), text("unAuthorizedError"));
    ASSERT_TRUE(alert()->triggerAction(text("ok")));
    site.script("GET", "/rest/test/resource", Reply::empty(401), 1);
    call();
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(formLogins().size(), 1u) << "the bound holds for the next refusal too";
}

// A refusal that sets a cookie (the site hands an anonymous visitor a new one) keeps the
// session it refused: it is signed in again once and shown when refused again, never
// taken for a call of an older session and asked again without end.
TEST_F(CommonErrorsTest, ARefusalThatRotatesACookieIsSignedInAgainOnceNotAskedAgainWithoutEnd)
{
    signInWithSession(site, serverUrl());
    storeCredentials();
    routeResource(200);
    site.script("GET", "/rest/test/resource",
                Reply::empty(401).withHeader("Set-Cookie", "atlassian.xsrf.token=anonymous; Path=/"), 3);
    retryingFetch(false);
    ASSERT_TRUE(waitForAlert()) << "successes: " << successes;
    QTest::qWait(0);
    EXPECT_EQ(alertTitle(), text("unAuthorizedError"));
    EXPECT_EQ(formLogins().size(), 1u);
    EXPECT_EQ(site.requestsTo("/rest/test/resource").size(), 2u);
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(retries, QList<bool>{true});
}

// One re-login for the whole run: two screens whose calls are refused together share it.
TEST_F(CommonErrorsTest, TwoScreensRefusedTogetherShareOneRelogin)
{
    storeCredentials();
    routeResource(200);
    site.script("GET", "/rest/test/resource", Reply::empty(401), 2);
    auto *other = new CommonErrors(screen);
    for (CommonErrors *handler : {errors, other}) {
        fetch().catchError(&context, [this, handler](const HttpErrorHandler &error) {
            handler->handleError(screen, true, nullptr, error, nullptr, [this](bool again) {
                retries.append(again);
                fetch().done(&context, [this](const platform::Json &) { ++successes; });
            });
        });
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return successes == 2; }, 15000)) << alertTitle().toStdString();
    EXPECT_EQ(formLogins().size(), 1u);
}

// The failure handling that started the re-login goes while the keyring is still asked (a
// sheet closed over a screen that stays): the next refusal of the run signs in again.
TEST_F(CommonErrorsTest, AReloginWhoseStarterWentLeavesTheNextRefusalItsOwn)
{
    storeCredentials();
    routeResource(200);
    const HttpErrorHandler refused = failureOf(Reply::empty(401));
    services->keychain().setHang(true);
    auto *gone = new CommonErrors;
    gone->handleError(screen, true, nullptr, refused, nullptr, [](bool) {});
    QTest::qWait(50);
    delete gone;
    services->keychain().setHang(false);
    QTest::qWait(50);
    EXPECT_TRUE(formLogins().empty());

    handle(refused, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return retries.size() == 1; }, 10000)) << alertTitle().toStdString();
    EXPECT_EQ(retries, QList<bool>{true});
    EXPECT_EQ(formLogins().size(), 1u);
}

// Screen A's refusal starts the re-login, screen B's list waits on it with its spinner on,
// then A goes (Back, a sheet closed) before the keyring answers: the one re-login still
// answers B, whose work is asked again with the new session.
TEST_F(CommonErrorsTest, TheReloginAnswersEveryWaiterWhenTheScreenThatStartedItGoes)
{
    storeCredentials();
    const HttpErrorHandler refused = failureOf(Reply::empty(401), "/rest/test/other");
    routeResource(200);
    site.script("GET", "/rest/test/resource", Reply::empty(401), 1);
    services->keychain().setHang(true);
    auto *starterScreen = new platform::ViewController;
    auto *starter = new CommonErrors(starterScreen);
    starter->handleError(starterScreen, true, nullptr, refused, nullptr, [](bool) {});
    auto *indicator = new platform::ActivityIndicator(screen->view());
    RestPromise waiting = fetch();
    waiting.catchError(&context, [&](const HttpErrorHandler &error) {
        errors->handleError(screen, false, list, error, indicator, [&](bool again) {
            retries.append(again);
            fetch().done(&context, [&](const platform::Json &) { ++successes; });
        });
    });
    ASSERT_TRUE(settled(waiting));
    QTest::qWait(20);
    delete starterScreen;
    services->keychain().setHang(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return successes == 1; }, 10000)) << alertTitle().toStdString();
    QTest::qWait(0);
    EXPECT_EQ(retries, QList<bool>{true});
    EXPECT_EQ(formLogins().size(), 1u);
    EXPECT_FALSE(indicator->isAnimating());
    EXPECT_EQ(alert(), nullptr) << alertTitle().toStdString();
}

// A single sign-on user keeps no password, and the keyring is locked at start: the list gets
// the keyring's page a password user gets, not the offer to sign out, and once the keyring
// is open its button asks for the work again.
TEST_F(CommonErrorsTest, ASingleSignOnUserWithTheKeyringLockedAtStartGetsTheKeyringPage)
{
    signInWithSession(site, serverUrl());
    ASSERT_TRUE(settled(ReloginCredentials::forget()));
    KeptSession::restart();
    routeResource(200);
    site.script("GET", "/rest/test/resource", Reply::empty(401), 1);
    services->keychain().setFailure(platform::KeychainError::Code::AccessDenied);
    retryingFetch(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page() != nullptr; }, 10000)) << alertTitle().toStdString();
    EXPECT_EQ(page()->detail(), text("keychainUnavailable"));
    ASSERT_TRUE(waitForAlert()) << "the keyring's own notice";
    EXPECT_EQ(alertTitle(), text("keychainUnavailable"));
    ASSERT_TRUE(alert()->triggerAction(text("cancel")));
    QTest::qWait(0);
    EXPECT_EQ(alert(), nullptr) << "no sign-out offered: " << alertTitle().toStdString();
    EXPECT_TRUE(formLogins().empty());

    services->keychain().setFailure(std::nullopt);
    ASSERT_TRUE(UiDriver::click(page()->button()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return successes == 1; }, 10000));
    EXPECT_EQ(retries, QList<bool>{true});
    EXPECT_EQ(CoreDataStack().fetchOrCreate<UserInfo>()->url, serverUrl());
}

// The form sign-in answered with a redirect to an identity provider: the redirect is not
// followed, and the user is told that, not that the site cannot be reached.
TEST_F(CommonErrorsTest, ARefusedRedirectOfTheSignInSaysSo)
{
    site.script("POST", "/servicedesk/customer/user/login",
                Reply::empty(302).withHeader("Location", "https://idp.example.com/saml/start"));
    RestPromise login = LoginApi().login(&context, serverUrl() + QStringLiteral("/servicedesk/customer/user/login"),
                                         {{QStringLiteral("os_username"), QString::fromUtf8(kUser)},
                                          {QStringLiteral("os_password"), QString::fromUtf8(kPassword)}},
                                         {{"Content-Type", "application/x-www-form-urlencoded"}});
    ASSERT_TRUE(settled(login));
    ASSERT_TRUE(login.isRejected());
    EXPECT_EQ(login.error()->statusCode, 302);
    EXPECT_FALSE(login.error()->outcomeUnknown()) << "the site answered";
    for (const bool pageMode : {false, true}) {
        SCOPED_TRACE(pageMode ? "page mode" : "alert mode");
        handle(*login.error(), pageMode);
        ASSERT_TRUE(waitForAlert());
        EXPECT_EQ(alert()->message(), text("httpErrorRedirectRefused"));
        ASSERT_TRUE(alert()->triggerAction(text("ok")));
        QTest::qWait(0);
    }
    EXPECT_TRUE(retries.isEmpty());
}

// A keyring that stays locked: a list gets a page whose button asks for the screen's own
// work again; the alert's "Cancel" leaves a page too, never an empty list.
TEST_F(CommonErrorsTest, ALockedKeyringLeavesAPageThatAsksForTheWorkAgain)
{
    storeCredentials();
    routeResource(200);
    site.script("GET", "/rest/test/resource", Reply::empty(401), 1);
    services->keychain().setFailure(platform::KeychainError::Code::AccessDenied);
    retryingFetch(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page() != nullptr; }, 10000));
    EXPECT_EQ(alert(), nullptr) << alertTitle().toStdString();
    EXPECT_EQ(page()->detail(), text("keychainUnavailable"));
    EXPECT_TRUE(formLogins().empty());

    services->keychain().setFailure(std::nullopt);
    ASSERT_TRUE(UiDriver::click(page()->button()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return successes == 1; }, 10000));
    EXPECT_EQ(retries, QList<bool>{true});

    // Cancelled on the alert, a list that had rows and is empty now still gets its page.
    services->clock().advance(qint64(CommonErrors::reloginRetryWindowSeconds + 1) * 1000);
    platform::EmptyStatePage::detach(list);
    services->keychain().setFailure(platform::KeychainError::Code::AccessDenied);
    errors->handleError(screen, true, list, failureOf(Reply::empty(401)), nullptr, [this](bool again) {
        retries.append(again);
    });
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertTitle(), text("keychainUnavailable"));
    ASSERT_TRUE(alert()->triggerAction(text("cancel")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page() != nullptr; }, 10000));
    EXPECT_EQ(page()->detail(), text("keychainUnavailable"));
}

// Locked from the start: the kept session cannot be read, the keyring's notice is up, and
// the screen's call is refused. The list still gets its page, whose button asks for the
// screen's own work again once the keyring is open.
TEST_F(CommonErrorsTest, AKeyringLockedAtStartStillLeavesTheListItsPage)
{
    signInWithSession(site, serverUrl());
    storeCredentials();
    KeptSession::restart();
    routeResource(200);
    site.script("GET", "/rest/test/resource", Reply::empty(401), 1);
    services->keychain().setFailure(platform::KeychainError::Code::AccessDenied);
    retryingFetch(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page() != nullptr; }, 10000));
    EXPECT_EQ(page()->detail(), text("keychainUnavailable"));
    ASSERT_TRUE(waitForAlert()) << "the keyring's own notice";
    EXPECT_EQ(alertTitle(), text("keychainUnavailable"));
    ASSERT_TRUE(alert()->triggerAction(text("cancel")));
    QTest::qWait(0);
    EXPECT_EQ(alert(), nullptr) << "one notice, not two";

    services->keychain().setFailure(std::nullopt);
    ASSERT_TRUE(UiDriver::click(page()->button()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return successes == 1; }, 10000));
    EXPECT_EQ(retries, QList<bool>{true});
}

// Without any secret service, trying the keyring again can never work: the user is told
// once and offered to sign in again; later refusals say the session has ended.
TEST_F(CommonErrorsTest, WithoutASecretServiceTheUserIsToldOnceAndOfferedToSignInAgain)
{
    storeCredentials();
    services->keychain().setFailure(platform::KeychainError::Code::NoBackend);
    handle(failureOf(Reply::empty(401)), false);
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertTitle(), text("keychainMissing"));
    EXPECT_EQ(alert()->action(text("tapAgain")), nullptr) << "no retry that cannot work";
    ASSERT_TRUE(alert()->triggerAction(text("cancel")));
    QTest::qWait(0);

    handle(failureOf(Reply::empty(401)), false);
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertTitle(), text("unAuthorizedError")) << "said once";
    ASSERT_TRUE(alert()->triggerAction(text("ok")));
    QTest::qWait(0);
    EXPECT_EQ(CoreDataStack().fetchOrCreate<UserInfo>()->url, serverUrl());
}

// Signing out while a silent re-login is on its way: the cancelled sign-in sends nothing
// more (no cloud authentication with the stored password), and nothing lands in the jar.
TEST_F(CommonErrorsTest, ASignOutDuringTheReloginSendsNothingMoreAndKeepsNothing)
{
    testsite::FakeSite &cloud = cloudSite();
    cloud.addUser(kUser, kPassword);
    signInWithSession(cloud, cloudUrl());
    storeCredentials();
    errors = new CommonErrors(screen);
    cloud.script("POST", "/servicedesk/customer/user/login", [] { Reply r; r.hang = true; return r; }());
    HttpErrorHandler ended;
    {
        cloud.script("GET", "/rest/test/resource", Reply::empty(401), 1);
        RestCall call(&context, "GET", QUrl(cloudUrl() + QStringLiteral("/rest/test/resource")));
        RestPromise answer = RestApi::json(call);
        ASSERT_TRUE(settled(answer));
        ended = *answer.error();
    }
    handle(ended, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cloud.requestsTo("/servicedesk/customer/user/login").empty(); }, 10000));

    CancelAllSessionTasks::run();
    CommonLogout::logout(cloudUrl());
    QTest::qWait(300);
    EXPECT_TRUE(cloud.requestsTo("/jsd-login/v1/authentication/authenticate").empty())
        << "the stored password is not sent after the sign-out";
    EXPECT_TRUE(services->http().cookieJar()->allCookies().isEmpty());
    EXPECT_FALSE(SavedSession::savedList());
    EXPECT_TRUE(retries.isEmpty());
    EXPECT_EQ(alert(), nullptr) << "nothing tells the signed-out user of an ended session: "
                                << alertTitle().toStdString();
}

// Calls still waiting for the keyring's kept session when the user signs out are never sent.
TEST_F(CommonErrorsTest, CallsWaitingForTheKeyringAreNotSentAfterASignOut)
{
    signInWithSession(site, serverUrl());
    KeptSession::restart();
    services->keychain().setHang(true);
    RestPromise waiting = fetch();
    QTest::qWait(50);
    EXPECT_TRUE(site.requestsTo("/rest/test/resource").empty()) << "it waits for the keyring";

    CommonLogout::logout(serverUrl());
    services->keychain().setHang(false);
    ASSERT_TRUE(settled(waiting));
    EXPECT_TRUE(waiting.isRejected());
    QTest::qWait(100);
    EXPECT_TRUE(site.requestsTo("/rest/test/resource").empty()) << "nothing goes out for the user who left";
}

} // namespace
