/*
 * Drives the sign-in screen through simulated typing and clicks against fake sites, then checks
 * what reached the site and what was kept locally. A test opens the screen with openSignIn, fills
 * the fields, calls press and waits for either the tab bar or an alert. Server sites take name and
 * password at once, while cloud sites first ask a two-step question whose answer picks password,
 * sign-up or single sign-on. The outcome is read from the stored user record, the defaults and the
 * keychain as well as from the screen. Answers arrive asynchronously, so a check on a result has
 * to follow a wait for it.
 */
#include "SignedOutRoad.h"

#include "site/CoreDataStack.h"
#include "site/UserInfo.h"
#include "app/MainViewController.h"
#include "platform/core/MemoryKeychain.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/TabBarItem.h"
#include "session/CommonRestApi.h"
#include "session/ReloginCredentials.h"
#include "site/SavedSession.h"

#include <QDirIterator>
#include <QFile>
#include <QUrlQuery>

namespace {
const QString kUser = QStringLiteral("jane.doe");
// filesContaining looks for these bytes on disk, so the value has to be one that no unrelated file
// would hold by chance.
const QString kPassword = QStringLiteral("Pw-9f2!kelvaron");

// Fetches the record through a new store on each call, so a check after a sign-in does not rest on
// a pointer taken before it. The cloud test also writes url through one call and expects later
// calls to see it.
std::shared_ptr<UserInfo> loginViewControllerRecord()
{
    CoreDataStack store;
    return store.fetchOrCreate<UserInfo>();
}

// Every file under folder whose bytes contain needle.
QStringList filesContaining(const QString &folder, const QByteArray &needle)
{
    QStringList found;
    // Hidden and System widen the search to dot files and special entries, and Subdirectories
    // takes it down the whole tree. Without them a password written to a hidden settings file
    // would go unnoticed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            found << file.fileName();
    }
    return found;
}
} // namespace

// Adds a known account and the steps shared by the tests to the signed-out starting point of the
// base fixture.
class LoginViewControllerUiTest : public SignedOutRoad {
protected:
    // The account exists on the server site only. Tests on a cloud site add their own users to
    // cloudSite().
    void SetUp() override
    {
        SignedOutRoad::SetUp();
        site.addUser(kUser.toStdString(), kPassword.toStdString());
    }

    // Returns void because gtest's ASSERT macros need it, so callers fetch the screen with
    // signIn() afterwards. A failure prints the texts visible in the window, which shows where the
    // app stopped instead.
    void openSignIn(const QString &address)
    {
        submitSite(address);
        ASSERT_TRUE(signIn()) << UiDriver::visibleTexts(window()).join(u'|').toStdString();
    }

    // Looks the screen up at each press rather than taking it from the caller, so it clicks the
    // button of the sign-in screen shown now.
    void press()
    {
        ASSERT_TRUE(UiDriver::click(signIn()->loginButton));
    }

    // Gives null while the root is anything but the tab bar. That lets the same call serve as the
    // wait condition, as proof that nobody got in, and as access to the tabs.
    MainViewController *tabs() const { return qobject_cast<MainViewController *>(shell.root()); }
};

TEST_F(LoginViewControllerUiTest, AServerSignInEndsOnTheTabBarWithTheSessionAndTheCredentialsKeptSafe)
{
    openSignIn(serverUrl());
    LoginViewController *screen = signIn();
    EXPECT_EQ(screen->loginButton->text(), text("login"));
    EXPECT_EQ(screen->forgetPasswordField->text(), text("resetPassword")) << "the site allows resets";
    typeInto(screen->userNameTextField, kUser);
    typeInto(screen->passwordTextField, kPassword);
    press();
    ASSERT_TRUE(UiDriver::waitUntil([&] { return tabs(); }, 15000)) << alertTitle().toStdString();

    MainViewController *tabBar = tabs();
    EXPECT_EQ(tabBar->selectedIndex(), 0);
    QStringList titles;
    for (platform::ViewController *tab : tabBar->viewControllers())
        titles << tab->tabBarItem()->title();
    // mid(1) leaves the first tab's title out of the comparison. The list still fixes the order of
    // the other three and, with it, a total of four tabs.
    EXPECT_EQ(titles.mid(1), (QStringList{text("requests"), text("notification"), text("profile")}));

    EXPECT_TRUE(loginViewControllerRecord()->isLoggedIn);
    EXPECT_EQ(loginViewControllerRecord()->userName, kUser);
    EXPECT_EQ(services->defaults().stringValue(ReloginCredentials::userNameKey()), kUser);

    // The next REST call goes with the session.
    QObject context;
    // Set on success and on failure alike: what counts is the request that went out, checked
    // below, not how the site answered it.
    bool answered = false;
    CommonRestApi()
        .postModels(&context, std::nullopt, QStringLiteral("test"),
                    platform::Json::object().set("models", platform::Json::array().append(platform::Json("login"))))
        .done(&context, [&](const platform::Json &) { answered = true; })
        .catchError(&context, [&](const HttpErrorHandler &) { answered = true; });
    ASSERT_TRUE(UiDriver::waitUntil([&] { return answered; }));
    const auto models = site.requestsTo("/rest/servicedesk/1/customer/models");
    ASSERT_FALSE(models.empty());
    // back() picks the latest models request, so an earlier one to the same path cannot stand in
    // for the call made here.
    EXPECT_TRUE(site.hasSession(models.back())) << models.back().header("Cookie");

    // The password and the session are in the keychain, each under the site and the user
    // who signed in, and in no file.
    std::optional<QString> kept;
    // The keychain answers through a callback, so kept stays empty until the read succeeds. A
    // missing item therefore shows up as a failed wait and not as a wrong password.
    services->keychain()
        .readPassword(ReloginCredentials::keychainService(), ReloginCredentials::accountFor(serverUrl(), kUser))
        .done(&context, [&](const QString &password) { kept = password; });
    ASSERT_TRUE(UiDriver::waitUntil([&] { return kept.has_value(); }));
    EXPECT_EQ(*kept, kPassword);
    const QString sessionAccount = SavedSession::accountFor(serverUrl(), kUser);
    // The session may be stored after the tab bar is already up. Waiting for the marker in the
    // defaults to name this account comes first, because the keychain checks that follow look only
    // once.
    ASSERT_TRUE(UiDriver::waitUntil([&] {
        return services->defaults().stringValue(SavedSession::markerKey()) == sessionAccount;
    })) << services->defaults().stringValue(SavedSession::markerKey()).toStdString();
    EXPECT_TRUE(services->keychain().contains(SavedSession::keychainService(), sessionAccount));
    // The two items are the password and the session. A copy left under a different service or
    // account would raise the count.
    EXPECT_EQ(services->keychain().itemCount(), 2) << "no item under another name";
    // Both stores are written out before the search. Otherwise a password still held in memory,
    // waiting to be saved, would be missed and the check would pass for the wrong reason.
    CoreDataStack().saveContext();
    services->defaults().sync();
    for (const QString &folder : {services->root(), qEnvironmentVariable("XDG_DATA_HOME"),
                                  qEnvironmentVariable("XDG_CONFIG_HOME"), qEnvironmentVariable("XDG_CACHE_HOME")})
        EXPECT_EQ(filesContaining(folder, kPassword.toUtf8()), QStringList()) << folder.toStdString();
}

// Covers two refusals in a row on one screen: an empty password, stopped before any request, and a
// wrong one, refused by the site.
TEST_F(LoginViewControllerUiTest, AWrongOrMissingPasswordIsRefusedOnTheScreen)
{
    openSignIn(serverUrl());
    LoginViewController *screen = signIn();
    typeInto(screen->userNameTextField, kUser);
    press();
    EXPECT_EQ(alertTitle(), text("unAuthorized"));
    EXPECT_TRUE(site.requestsTo("/servicedesk/customer/user/login").empty()) << "no request without a password";
    // The first alert has to go before the next attempt, or the wait for an alert below would be
    // met at once by the old one.
    answerAlert(text("ok"));

    typeInto(screen->passwordTextField, QStringLiteral("wrong"));
    press();
    ASSERT_TRUE(UiDriver::waitUntil([&] { return alert(); }, 15000));
    EXPECT_EQ(alertTitle(), text("unAuthorized"));
    EXPECT_FALSE(tabs());
    EXPECT_FALSE(loginViewControllerRecord()->isLoggedIn);
    // A refused attempt must leave no trace for a later silent re-login: no keychain item and,
    // below, no user name in the defaults.
    EXPECT_EQ(services->keychain().itemCount(), 0);
    EXPECT_FALSE(services->defaults().contains(ReloginCredentials::userNameKey()));
}

// The form's refusal is told on the screen; what the user typed stays for the next try, and a
// second click while the sign-in is out sends nothing more.
// The fields changed while the sign-in is on its way: the signed-in user and the password
// kept for the silent re-login are those that were sent, never what the fields hold when
// the answer comes.
TEST_F(LoginViewControllerUiTest, TheSignInKeepsTheCredentialsItSentNotWhatTheFieldsHoldLater)
{
    openSignIn(serverUrl());
    LoginViewController *screen = signIn();
    typeInto(screen->userNameTextField, kUser);
    typeInto(screen->passwordTextField, kPassword);
    // Holds the answer back long enough to edit both fields while the request is out.
    site.setAnswerDelay(300);
    press();
    // The fields may change only once the site has received the request. Editing sooner could
    // alter what is sent, and the test would then prove nothing about what is kept.
    ASSERT_TRUE(UiDriver::waitUntil([&] { return !site.requestsTo("/servicedesk/customer/user/login").empty(); }));
    ASSERT_FALSE(tabs()) << "the answer is still on its way";
    typeInto(screen->userNameTextField, QStringLiteral("someone.else"));
    typeInto(screen->passwordTextField, QStringLiteral("half-typed"));
    // Return again ends the edit, so both fields reach the screen before the answer: only a
    // sign-in that keeps its own credentials can keep the ones sent.
    QTest::keyClick(screen->passwordTextField->textField, Qt::Key_Return);
    // Confirms that the edits really reached the values the screen holds. If they had stayed in
    // the text fields, a sign-in that reads those values late would pass unnoticed.
    ASSERT_EQ(screen->userNameValue, QStringLiteral("someone.else"));
    ASSERT_EQ(screen->passwordValue, QStringLiteral("half-typed"));
    ASSERT_TRUE(UiDriver::waitUntil([&] { return tabs(); }, 15000)) << alertTitle().toStdString();
    EXPECT_EQ(site.requestsTo("/servicedesk/customer/user/login").size(), 1u) << "Return while it travels sends nothing more";
    site.setAnswerDelay(0);

    EXPECT_EQ(loginViewControllerRecord()->userName, kUser);
    EXPECT_EQ(services->defaults().stringValue(ReloginCredentials::userNameKey()), kUser);
    QObject context;
    std::optional<QString> kept;
    services->keychain()
        .readPassword(ReloginCredentials::keychainService(), ReloginCredentials::accountFor(serverUrl(), kUser))
        .done(&context, [&](const QString &password) { kept = password; });
    ASSERT_TRUE(UiDriver::waitUntil([&] { return kept.has_value(); }));
    EXPECT_EQ(*kept, kPassword);
    // Looks under the later name as well, since an extra item for "someone.else" would not disturb
    // the read above.
    EXPECT_FALSE(services->keychain().contains(ReloginCredentials::keychainService(),
                                               ReloginCredentials::accountFor(serverUrl(), QStringLiteral("someone.else"))));
}

TEST_F(LoginViewControllerUiTest, AFormRefusalIsShownAndKeepsTheTypedUserName)
{
    openSignIn(serverUrl());
    // The refusal travels in the body as loginError, and the delay leaves time to see the disabled
    // button before the answer comes.
    site.script("POST", "/servicedesk/customer/user/login", testsite::Reply::json(R"({"loginError":true})").withDelay(300));
    LoginViewController *screen = signIn();
    typeInto(screen->userNameTextField, kUser);
    typeInto(screen->passwordTextField, QStringLiteral("wrong"));
    // Clicks go straight through QTest here because press() asserts that its click succeeded,
    // while the second one is meant to have no effect. The request count below shows that only one
    // was sent.
    QTest::mouseClick(screen->loginButton, Qt::LeftButton);
    QTest::mouseClick(screen->loginButton, Qt::LeftButton);
    EXPECT_FALSE(screen->loginButton->isEnabled()) << "the button waits for the answer";
    ASSERT_TRUE(UiDriver::waitUntil([&] { return alert(); }, 15000));
    EXPECT_EQ(alertTitle(), text("unAuthorized"));
    answerAlert(text("ok"));

    EXPECT_EQ(screen->userNameTextField->textField->text(), kUser);
    EXPECT_TRUE(screen->loginButton->isEnabled());
    EXPECT_EQ(site.requestsTo("/servicedesk/customer/user/login").size(), 1u);
    EXPECT_TRUE(site.requestsTo("/rest/tsv/1.0/authenticate").empty()) << "the refusal ends the attempt";
    EXPECT_FALSE(tabs());
    EXPECT_FALSE(loginViewControllerRecord()->isLoggedIn);
}

TEST_F(LoginViewControllerUiTest, TheUserNameOfALinkStandsInTheFieldAndCounts)
{
    // Set before the screen opens, so that the name is already in the field when it appears. Only
    // the password is typed afterwards, which makes the sign-in depend on the prefilled name.
    shell.delegate->userEmail = kUser;
    openSignIn(serverUrl());
    EXPECT_EQ(signIn()->userNameTextField->textField->text(), kUser);
    typeInto(signIn()->passwordTextField, kPassword);
    press();
    EXPECT_TRUE(UiDriver::waitUntil([&] { return tabs(); }, 15000)) << alertTitle().toStdString();
}

TEST_F(LoginViewControllerUiTest, OnACloudSiteTheTwoStepAnswerDecidesTheNextStep)
{
    testsite::FakeSite &cloud = cloudSite();
    cloud.addUser("jane@example.com", "cloud-pw");
    services->settings().set(QStringLiteral("identityServiceURL"), QStringLiteral("https://id.example.com"));
    openSignIn(cloudUrl());
    LoginViewController *screen = signIn();
    ASSERT_TRUE(screen->isCloud());
    EXPECT_EQ(screen->loginButton->text(), text("next"));
    // The password field exists only in the password step and the pointer is null otherwise, so it
    // has to be read from the screen anew after a change of step.
    EXPECT_FALSE(screen->passwordTextField);

    struct Case {
        const char *email;
        const char *buttonKey;
        bool passwordField;
    };
    // Both addresses run on one screen. The second round starts with the button at "signUp", so
    // typing must first bring it back to "next". The address added to the site above leads to
    // "login", the unknown one to "signUp".
    for (const Case &c : {Case{"new.customer@example.com", "signUp", false}, Case{"jane@example.com", "login", true}}) {
        SCOPED_TRACE(c.email);
        typeInto(screen->userNameTextField, QString::fromLatin1(c.email));
        ASSERT_EQ(screen->loginButton->text(), text("next")) << "another address is asked about anew";
        press();
        ASSERT_TRUE(UiDriver::waitUntil([&] { return screen->loginButton->text() == text(c.buttonKey); }));
        EXPECT_EQ(screen->passwordTextField != nullptr, c.passwordField);
        const auto asked = cloud.requestsTo("/rest/servicedesk/customer-management/1/twosteplogin/action");
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back().body, std::string(R"({"email":")") + c.email + "\"}");
    }
    EXPECT_TRUE(screen->passwordTextField->textField->hasFocus());

    // Editing the e-mail in the password step goes back to the e-mail step.
    screen->userNameTextField->textField->setFocus();
    // One key is enough to leave the password step. The password value must be emptied along with
    // the field, so it cannot be sent with another address.
    QTest::keyClick(screen->userNameTextField->textField, Qt::Key_X);
    EXPECT_EQ(screen->loginButton->text(), text("next"));
    EXPECT_FALSE(screen->passwordTextField);
    EXPECT_EQ(screen->passwordValue, QString());

    // An organisation's address goes to the identity service, the e-mail and the site
    // (here with an "&" in its path) each one query value.
    const QString tenant = cloudUrl() + QStringLiteral("/help&desk");
    // Puts the path into the stored record instead of reopening the screen, so the next question
    // goes to the address under that path, which is scripted below.
    loginViewControllerRecord()->url = tenant;
    // The site under its path answers the two-step question as the site does.
    cloud.script("POST", "/help&desk/rest/servicedesk/customer-management/1/twosteplogin/action",
                 testsite::Reply::json(R"({"action":"atlassian.account.login"})"), 1);
    typeInto(screen->userNameTextField, QStringLiteral("a+b&c@sso.example.com"));
    press();
    ASSERT_TRUE(UiDriver::waitUntil([&] { return qobject_cast<PlaceholderScreen *>(shell.top()); }));
    EXPECT_TRUE(loginViewControllerRecord()->isSSO);
    EXPECT_EQ(loginViewControllerRecord()->url, tenant);
    // A missing address becomes an empty URL, so the comparisons below fail with a readable
    // message instead of the test reading an empty optional.
    const QUrl page(loginViewControllerRecord()->sSOLoginURL.value_or(QString()));
    EXPECT_EQ(page.toString(QUrl::RemoveQuery), QStringLiteral("https://id.example.com/login"));
    using Items = QList<QPair<QString, QString>>;
    // Decodes before comparing, so the test fixes the values and their order but not the exact
    // form of the escapes.
    EXPECT_EQ(QUrlQuery(page).queryItems(QUrl::FullyDecoded),
              (Items{{QStringLiteral("application"), QStringLiteral("ondemand")},
                     {QStringLiteral("continue"), tenant + QStringLiteral("/servicedesk/customer/portals")},
                     {QStringLiteral("email"), QStringLiteral("a+b&c@sso.example.com")},
                     {QStringLiteral("tenant"), tenant}}))
        << page.toString().toStdString();
}

TEST_F(LoginViewControllerUiTest, ACloudSignUpSaysTheMailIsSentOnlyWhenTheSiteAcceptsIt)
{
    testsite::FakeSite &cloud = cloudSite();
    openSignIn(cloudUrl());
    LoginViewController *screen = signIn();

    struct Case {
        const char *email;
        bool sent;
    };
    // The accepted address goes first, while the site still answers sign-ups itself. The refusal
    // is scripted only for the second round.
    for (const Case &c : {Case{"fresh@example.com", true}, Case{"refused@example.com", false}}) {
        SCOPED_TRACE(c.email);
        if (!c.sent)
            cloud.script("POST", "/rest/servicedesk/1/customer/pages/user/signup",
                         testsite::Reply::json(R"({"errors":[{"field":"email","errorMessage":"Not allowed."}]})", 400));
        typeInto(screen->userNameTextField, QString::fromLatin1(c.email));
        press();
        // The first press asks the two-step question and the second sends the sign-up, so the
        // button must have changed in between. Pressing too early would not reach the sign-up
        // request.
        ASSERT_TRUE(UiDriver::waitUntil([&] { return screen->loginButton->text() == text("signUp"); }));
        press();
        ASSERT_TRUE(UiDriver::waitUntil([&] { return alert() != nullptr; }));
        // Title and message are joined so that the check holds wherever the alert puts the text.
        const QString shown = alert()->alertTitle() + u'\n' + alert()->message();
        EXPECT_EQ(shown.contains(text("signUpEmailSent")), c.sent) << shown.toStdString();
        if (!c.sent) {
            // The site's error is shown as field, " : " and message: "email" and "Not allowed."
            // give "email : Not allowed.".
            EXPECT_TRUE(shown.contains(QStringLiteral("email : Not allowed."))) << shown.toStdString();
        }
        ASSERT_TRUE(alert()->triggerAction(text("ok")));
        // The old alert must be gone before the next round, whose wait would otherwise end on it
        // at once.
        ASSERT_TRUE(UiDriver::waitUntil([&] { return alert() == nullptr; }));
    }
    // One request per address: the refused sign-up reached the site too, and neither was sent
    // twice.
    EXPECT_EQ(cloud.requestsTo("/rest/servicedesk/1/customer/pages/user/signup").size(), 2u);
}

TEST_F(LoginViewControllerUiTest, ACloudPasswordSignInEndsOnTheTabBar)
{
    cloudSite().addUser("jane@example.com", "cloud-pw");
    openSignIn(cloudUrl());
    LoginViewController *screen = signIn();
    typeInto(screen->userNameTextField, QStringLiteral("jane@example.com"));
    press();
    // The field is created only after the two-step answer, so typing has to wait for it.
    ASSERT_TRUE(UiDriver::waitUntil([&] { return screen->passwordTextField != nullptr; }));
    typeInto(screen->passwordTextField, QStringLiteral("cloud-pw"));
    // Return in the password field submits the form, which covers the path that does not use the
    // button.
    QTest::keyClick(screen->passwordTextField->textField, Qt::Key_Return);
    EXPECT_TRUE(UiDriver::waitUntil([&] { return tabs(); }, 15000)) << alertTitle().toStdString();
    EXPECT_EQ(services->defaults().stringValue(ReloginCredentials::userNameKey()), QStringLiteral("jane@example.com"));
}

// A sign-in refused by something before the site's own check (a proxy's page, an XSRF
// check, a 401 without JSON) is the site's refusal: shown on the screen, which stays with
// what was typed. Nobody is signed in, so nothing offers to sign out or wipes the settings.
TEST_F(LoginViewControllerUiTest, ARefusedSignInIsShownOnTheScreenAndNeverOffersASignOut)
{
    openSignIn(serverUrl());
    // This entry serves as a probe for wiped settings. It must be present before the first attempt
    // for its presence after a refusal to mean anything.
    ASSERT_TRUE(services->defaults().contains(QStringLiteral("resetPassword")));
    struct Case {
        const char *name;
        testsite::Reply answer;
        const char *alertKey;
    };
    const Case cases[] = {
        {"403 with a page", testsite::Reply::html("<html><body>XSRF check failed</body></html>", 403), "noPermission"},
        {"401 without a body", testsite::Reply::empty(401), "unAuthorized"},
        {"401 with a page", testsite::Reply::html("<html>Unauthorized</html>", 401), "unAuthorized"},
    };
    LoginViewController *screen = signIn();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the script of the round before, so the answer comes from this case alone.
        site.clearScripts();
        site.script("POST", "/servicedesk/customer/user/login", c.answer);
        typeInto(screen->userNameTextField, kUser);
        typeInto(screen->passwordTextField, kPassword);
        press();
        ASSERT_TRUE(UiDriver::waitUntil([&] { return alert(); }, 15000));
        EXPECT_EQ(alertTitle(), text(c.alertKey));
        EXPECT_NE(alertTitle(), text("unAuthorizedError"));
        answerAlert(text("ok"));
        // Compares the pointer, so a new sign-in screen put up in place of the old one would fail
        // even if it looked the same.
        ASSERT_EQ(signIn(), screen) << "the screen stays";
        EXPECT_EQ(screen->userNameTextField->textField->text(), kUser);
        EXPECT_TRUE(services->defaults().contains(QStringLiteral("resetPassword")));
        EXPECT_EQ(loginViewControllerRecord()->url, serverUrl());
        EXPECT_FALSE(loginViewControllerRecord()->isLoggedIn);
    }
}

// The two-step question refused (no address typed) shows the site's message and stays on the
// e-mail step; only a 2xx answer leads anywhere, single sign-on included.
TEST_F(LoginViewControllerUiTest, ARefusedTwoStepQuestionShowsTheSitesMessageAndStays)
{
    testsite::FakeSite &cloud = cloudSite();
    openSignIn(cloudUrl());
    LoginViewController *screen = signIn();
    struct Case {
        const char *name;
        std::optional<testsite::Reply> answer;  // none: the site's own
        QString title;
        QString message;
    };
    // The last row shows that a 2xx status alone is not enough: a page instead of the expected
    // JSON is treated like a failed connection, with an alert that has no message.
    const Case cases[] = {
        {"no address", std::nullopt, text("error"), QStringLiteral("An email address is required.")},
        {"a bad gateway", testsite::Reply::html("<html>Bad gateway</html>", 502), text("unableToConnect"), QString()},
        {"a page with a 2xx", testsite::Reply::html("<html>Sign in</html>"), text("unableToConnect"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cloud.clearScripts();
        if (c.answer)
            cloud.script("POST", "/rest/servicedesk/customer-management/1/twosteplogin/action", *c.answer);
        // The case without a scripted answer sends an empty address, which makes the site itself
        // produce the refusal and its message.
        typeInto(screen->userNameTextField, c.answer ? QStringLiteral("jane@example.com") : QString());
        press();
        ASSERT_TRUE(UiDriver::waitUntil([&] { return alert(); }, 15000));
        EXPECT_EQ(alertTitle(), c.title);
        EXPECT_EQ(alert()->message().trimmed(), c.message);
        answerAlert(text("ok"));
        EXPECT_FALSE(qobject_cast<PlaceholderScreen *>(shell.top())) << "no single sign-on";
        EXPECT_EQ(signIn(), screen);
        EXPECT_EQ(screen->loginButton->text(), text("next"));
        EXPECT_FALSE(loginViewControllerRecord()->isSSO);
        EXPECT_EQ(loginViewControllerRecord()->url, cloudUrl());
        // Together with isSSO and url, this shows that a refused question leaves the record as it
        // was, with no sign-on address behind.
        EXPECT_FALSE(loginViewControllerRecord()->sSOLoginURL);
    }
}
