#include "SignedOutRoad.h"

#include "app/MainViewController.h"
#include "platform/ui/NavigationController.h"
#include "session/CommonLogout.h"
#include "site/CoreDataStack.h"
#include "site/LogFile.h"
#include "site/UserInfo.h"
#include "platform/core/UserDefaults.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTimeZone>

using testsite::Reply;

namespace {
std::shared_ptr<UserInfo> urlValidationScreenRecord()
{
    CoreDataStack store;
    return store.fetchOrCreate<UserInfo>();
}
} // namespace

class UrlValidationScreenUiTest : public SignedOutRoad {};

TEST_F(UrlValidationScreenUiTest, ATypedPortalAddressIsProbedThreeWaysAndStoredInItsSiteForm)
{
    const QString port = QString::number(site.port());
    // Spaces, capitals and a portal path as a user pastes them (the fake site speaks plain
    // http, so the scheme typed is http).
    submitSite(QStringLiteral("  HTTP://127.0.0.1:") + port + QStringLiteral("/servicedesk/customer/portal/2 "));

    const auto info = site.requestsTo("/rest/servicedeskapi/info");
    const auto serverInfo = site.requestsTo("/rest/api/2/serverInfo");
    const auto models = site.requestsTo("/rest/servicedesk/1/customer/models");
    ASSERT_EQ(info.size(), 1u);
    ASSERT_EQ(serverInfo.size(), 1u);
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(info[0].method, "GET");
    EXPECT_EQ(serverInfo[0].method, "GET");
    EXPECT_EQ(models[0].method, "POST");
    EXPECT_EQ(models[0].body, R"({"models":["login"]})");

    ASSERT_TRUE(container()) << UiDriver::visibleTexts(window()).join(u'|').toStdString();
    const QString stored = serverUrl();
    EXPECT_EQ(services->defaults().stringValue(QStringLiteral("DefaultURL")), stored);
    EXPECT_EQ(urlValidationScreenRecord()->url, stored);
    EXPECT_EQ(urlValidationScreenRecord()->jira_version, QStringLiteral("4.22.0"));
    EXPECT_FALSE(urlValidationScreenRecord()->isSSO);
    EXPECT_TRUE(services->defaults().boolValue(QStringLiteral("resetPassword")));
    EXPECT_TRUE(services->defaults().boolValue(QStringLiteral("signIn")));
    EXPECT_EQ(container()->textLabel->text(), text("login"));
}

TEST_F(UrlValidationScreenUiTest, AHostThatAnswersOnlyOverHttpIsReachedOnlyWithTheUsersConsent)
{
    const QString bare = QStringLiteral("127.0.0.1:") + QString::number(site.port());
    submitSite(bare);
    EXPECT_EQ(alertTitle(), text("insecureSiteTitle"));
    answerAlert(text("cancel"));
    EXPECT_FALSE(container());
    EXPECT_TRUE(site.requestsTo("/rest/servicedeskapi/info").empty()) << "nothing went out in clear";
    EXPECT_EQ(urlValidationScreenRecord()->url, QString());
    EXPECT_FALSE(services->defaults().contains(QStringLiteral("DefaultURL")));

    submitSite(bare);
    ASSERT_EQ(alertTitle(), text("insecureSiteTitle"));
    bool retried = false;
    QObject::connect(siteScreen(), &UrlValidationScreen::validationEvaluated, siteScreen(), [&] { retried = true; });
    answerAlert(text("continueInsecure"));
    ASSERT_TRUE(UiDriver::waitUntil([&] { return retried; }, 15000));
    ASSERT_TRUE(container());
    EXPECT_EQ(site.requestsTo("/rest/servicedeskapi/info").size(), 1u);
    EXPECT_EQ(services->defaults().stringValue(QStringLiteral("DefaultURL")), serverUrl())
        << "the address the site gives for itself, with its http scheme";
}

TEST_F(UrlValidationScreenUiTest, TheProbesAnswersDecideWhatTheUserSeesAndWhatIsStored)
{
    struct Case {
        const char *what;
        Reply info;
        std::optional<Reply> models;
        const char *alertKey;  // nullptr: the site is accepted
        std::optional<QString> version;
        bool resetPassword;
        bool signIn;
    };
    const Reply modelsWithoutCanReset = Reply::json(R"({"login":{"sdUserSignUpEnabled":true}})");
    const std::vector<Case> cases = {
        {"info 404 with a JSON body", Reply::json(R"({"errorMessage":"Not found"})", 404), std::nullopt, "help", {}, true, true},
        {"version undefined", Reply::json(R"({"version":"undefined"})"), std::nullopt, "unableToConnect", {}, true, true},
        {"an empty object", Reply::json("{}"), std::nullopt, "unableToConnect", {}, true, true},
        {"200 without a body", Reply::empty(200), std::nullopt, "help", {}, true, true},
        {"401 on a server", Reply::json(R"({"message":"login required"})", 401), std::nullopt, nullptr, std::nullopt, true, true},
        {"no login model", Reply::json(R"({"version":"5.1.0"})"), Reply::json("{}"), nullptr, QStringLiteral("5.1.0"), false, false},
        {"login without canReset", Reply::json(R"({"version":"5.1.0"})"), modelsWithoutCanReset, nullptr,
         QStringLiteral("5.1.0"), false, true},
        // A models probe that failed says nothing about the portal's settings.
        {"models probe fails", Reply::json(R"({"version":"5.1.0"})"), Reply::html("<html>down</html>", 503), nullptr,
         QStringLiteral("5.1.0"), true, true},
        {"models probe gets no answer", Reply::json(R"({"version":"5.1.0"})"), [] { Reply r; r.drop = true; return r; }(),
         nullptr, QStringLiteral("5.1.0"), true, true},
        // Nobody is signed in there yet: a refusal of the probe is no ended session to sign
        // in again or out of, and the settings stay.
        {"models probe refused", Reply::json(R"({"version":"5.1.0"})"), Reply::html("<html>Sign in</html>", 401),
         nullptr, QStringLiteral("5.1.0"), true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        site.clearScripts();
        site.script("GET", "/rest/servicedeskapi/info", c.info);
        if (c.models)
            site.script("POST", "/rest/servicedesk/1/customer/models", *c.models);
        // What an earlier site left behind.
        services->defaults().setBool(QStringLiteral("resetPassword"), true);
        services->defaults().setBool(QStringLiteral("signIn"), true);
        urlValidationScreenRecord()->jira_version = QStringLiteral("old");

        submitSite(serverUrl());
        if (c.alertKey) {
            EXPECT_EQ(alertTitle(), text(c.alertKey));
            EXPECT_FALSE(container());
            EXPECT_EQ(urlValidationScreenRecord()->url, QString());
            answerAlert(text("ok"));
        } else {
            EXPECT_FALSE(alert()) << alertTitle().toStdString();
            ASSERT_TRUE(container());
            EXPECT_EQ(urlValidationScreenRecord()->url, serverUrl());
            EXPECT_EQ(urlValidationScreenRecord()->jira_version, c.version);
            closeContainer();
        }
        EXPECT_EQ(services->defaults().boolValue(QStringLiteral("resetPassword")), c.resetPassword);
        EXPECT_EQ(services->defaults().boolValue(QStringLiteral("signIn")), c.signIn);
        EXPECT_FALSE(siteScreen()->urlIsNotHttps);
    }
}

// A second click while the probes are out starts nothing: one set of probes, one container.
TEST_F(UrlValidationScreenUiTest, ADoubleClickOnLoginSendsOneSetOfProbes)
{
    site.script("POST", "/rest/servicedesk/1/customer/models",
                Reply::json(R"({"login":{"canReset":true}})").withDelay(400));
    UrlValidationScreen *screen = siteScreen();
    typeInto(screen->urlTextField, serverUrl());
    bool evaluated = false;
    QObject::connect(screen, &UrlValidationScreen::validationEvaluated, screen, [&] { evaluated = true; });
    QTest::mouseClick(screen->loginButton, Qt::LeftButton);
    QTest::mouseClick(screen->loginButton, Qt::LeftButton);
    EXPECT_FALSE(screen->loginButton->isEnabled()) << "the button waits for the answer";
    ASSERT_TRUE(UiDriver::waitUntil([&] { return evaluated; }, 15000));
    ASSERT_TRUE(UiDriver::waitUntil([&] { return container() != nullptr; }));

    EXPECT_EQ(site.requestsTo("/rest/servicedeskapi/info").size(), 1u);
    EXPECT_EQ(site.requestsTo("/rest/api/2/serverInfo").size(), 1u);
    EXPECT_EQ(site.requestsTo("/rest/servicedesk/1/customer/models").size(), 1u);
    EXPECT_TRUE(screen->loginButton->isEnabled());
    EXPECT_EQ(screen->findChildren<SignUpLoginView *>().size(), 1) << "one container, none left over";
}

TEST_F(UrlValidationScreenUiTest, TheWrongAddressAlertExplainsWhatToType)
{
    site.script("GET", "/rest/servicedeskapi/info", Reply::json(R"({"errorMessage":"Not found"})", 404));
    submitSite(serverUrl());
    ASSERT_EQ(alertTitle(), text("help"));
    EXPECT_TRUE(UiDriver::findByText(alert()->view(), text("ok")));
    const QStringList shown = UiDriver::visibleTexts(alert()->view());
    QString expected;
    for (const char *key : {"wrongUrl", "wrongUrl2", "wrongUrl3", "wrongUrl4", "wrongUrl5", "wrongUrl6", "wrongUrl7",
                            "wrongUrl8", "wrongUrl9"})
        expected += text(key);
    EXPECT_TRUE(shown.contains(expected)) << shown.join(u'|').toStdString();
}

TEST_F(UrlValidationScreenUiTest, EmptyAddressesAndTheSingleSignOnRoad)
{
    typeInto(siteScreen()->urlTextField, QString());
    UiDriver::click(siteScreen()->loginButton);
    EXPECT_EQ(alertTitle(), text("enterURL"));
    answerAlert(text("ok"));
    EXPECT_TRUE(site.requests().empty());

    typeInto(siteScreen()->urlTextField, QStringLiteral("desk.example.com"));
    UiDriver::click(siteScreen()->singleSignOnButton);
    EXPECT_EQ(alertTitle(), text("correctProtocol"));
    answerAlert(text("ok"));

    typeInto(siteScreen()->urlTextField, QStringLiteral("Help.LOCALHOST/"));
    UiDriver::click(siteScreen()->singleSignOnButton);
    ASSERT_TRUE(UiDriver::waitUntil([&] { return qobject_cast<PlaceholderScreen *>(shell.top()); }));
    EXPECT_TRUE(urlValidationScreenRecord()->isSSO);
    EXPECT_EQ(urlValidationScreenRecord()->url, QStringLiteral("https://help.localhost"));
    EXPECT_EQ(urlValidationScreenRecord()->sSOLoginURL,
              QStringLiteral("https://help.localhost/servicedesk/customer/user/login?destination=portals"));
    EXPECT_EQ(services->defaults().stringValue(QStringLiteral("DefaultURL")), QStringLiteral("https://help.localhost"));
    EXPECT_TRUE(site.requests().empty()) << "no probes on this road";
}

TEST_F(UrlValidationScreenUiTest, TheLogMailGoesToTheMailProgramOrSaysThereIsNone)
{
    UrlValidationScreen *screen = siteScreen();
    screen->mailComposer.setProgram(QStringLiteral("kelvaron-no-such-mailer"));
    UiDriver::click(screen->sendLogfileButton);
    EXPECT_EQ(alertTitle(), text("nomailservice"));
    answerAlert(text("ok"));

    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("mailer"));
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    screen->mailComposer.setProgram(program);
    services->settings().set(QStringLiteral("supportMailAddress"), QStringLiteral("help@kelvaron.example"));
    LogFile::shared().log(LogValue("INFO"), LogValue("a line for support"), LogValue(""));
    services->clock().setNow(QDateTime::fromMSecsSinceEpoch(1700000000250, QTimeZone::utc()));

    UiDriver::click(screen->sendLogfileButton);
    QFile args(program + QStringLiteral(".args"));
    ASSERT_TRUE(UiDriver::waitUntil([&] { return args.exists(); }));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(args.readAll()).split(u'\n');
    const qsizetype subject = lines.indexOf(QStringLiteral("--subject"));
    ASSERT_GE(subject, 0);
    EXPECT_EQ(lines.value(subject + 1), QStringLiteral("Kelvaron: Log - 1700000000.250"));
    const qsizetype attach = lines.indexOf(QStringLiteral("--attach"));
    ASSERT_GE(attach, 0);
    EXPECT_TRUE(lines.value(attach + 1).endsWith(QStringLiteral("/Kelvaron.txt")));
    QFile attached(lines.value(attach + 1));
    ASSERT_TRUE(attached.open(QIODevice::ReadOnly));
    EXPECT_TRUE(attached.readAll().contains("a line for support"));
    EXPECT_TRUE(lines.contains(QStringLiteral("help@kelvaron.example")));
}

TEST_F(UrlValidationScreenUiTest, TheFieldStartsWithTheStoredSiteElseTheDemoSite)
{
    services->settings().set(QStringLiteral("demoSite"), QStringLiteral("http://127.0.0.1:9"));
    {
        UrlValidationScreen fresh;
        fresh.loadViewIfNeeded();
        EXPECT_EQ(fresh.urlTextField->textField->text(), QStringLiteral("http://127.0.0.1:9"));
        EXPECT_EQ(fresh.urlValue, QStringLiteral("http://127.0.0.1:9"));
    }
    services->defaults().setString(QStringLiteral("DefaultURL"), QStringLiteral("https://desk.example.com"));
    UrlValidationScreen again;
    again.loadViewIfNeeded();
    EXPECT_EQ(again.urlTextField->textField->text(), QStringLiteral("https://desk.example.com"));
    EXPECT_EQ(again.urlValue, QStringLiteral("https://desk.example.com"));
}

// The site's answer may say where it lives below the typed origin; when it names another
// host, the user sees both addresses, and nothing goes to the other one unless chosen.
TEST_F(UrlValidationScreenUiTest, TheSiteMayAddItsPathButAnotherOriginIsTheUsersChoice)
{
    const auto selfLink = [](const QString &base) {
        return Reply::json(R"({"version":"5.1.0","_links":{"self":")" + base.toStdString()
                           + R"(/rest/servicedeskapi/info"}})");
    };
    site.script("GET", "/rest/servicedeskapi/info", selfLink(serverUrl() + QStringLiteral("/Desk")));
    submitSite(serverUrl());
    EXPECT_FALSE(alert()) << alertTitle().toStdString();
    ASSERT_TRUE(container());
    EXPECT_EQ(urlValidationScreenRecord()->url, serverUrl() + QStringLiteral("/desk"));
    closeContainer();

    testsite::FakeSite other;
    ASSERT_GT(other.start(0), 0);
    const QString elsewhere = toQString(other.url("localhost"));
    site.clearScripts();
    site.script("GET", "/rest/servicedeskapi/info", selfLink(elsewhere));
    struct Case {
        const char *answer;
        std::optional<QString> stored;  // nothing: the site screen stays
        bool otherAsked;
    };
    for (const Case &c : {Case{"cancel", std::nullopt, false}, Case{"useEnteredAddress", serverUrl(), false},
                          Case{"useSiteAddress", elsewhere, true}}) {
        SCOPED_TRACE(c.answer);
        other.clearRequests();
        submitSite(serverUrl());
        ASSERT_EQ(alertTitle(), text("siteNamesOtherAddressTitle"));
        EXPECT_TRUE(alert()->message().contains(serverUrl())) << alert()->message().toStdString();
        EXPECT_TRUE(alert()->message().contains(elsewhere)) << alert()->message().toStdString();
        EXPECT_FALSE(container());
        EXPECT_EQ(urlValidationScreenRecord()->url, QString());
        bool evaluated = false;
        // Held by this case: a case whose answer asks nothing leaves its connection unfired, and
        // the next case's check must not write into this one's flag.
        QObject caseScope;
        QObject::connect(siteScreen(), &UrlValidationScreen::validationEvaluated, &caseScope, [&] { evaluated = true; },
                         Qt::SingleShotConnection);
        answerAlert(text(c.answer));
        if (c.otherAsked)
            ASSERT_TRUE(UiDriver::waitUntil([&] { return evaluated; }, 15000));
        EXPECT_EQ(other.requestsTo("/rest/servicedeskapi/info").size(), c.otherAsked ? 1u : 0u);
        EXPECT_EQ(container() != nullptr, c.stored.has_value());
        EXPECT_EQ(urlValidationScreenRecord()->url, c.stored.value_or(QString()));
        if (c.stored)
            EXPECT_EQ(services->defaults().stringValue(QStringLiteral("DefaultURL")), *c.stored);
        closeContainer();
    }
    other.stop();
}

// A link's site is someone else's choice: a plain-http one or one that is not the site last
// used is named to the user before anything is sent to it.
TEST_F(UrlValidationScreenUiTest, ALinksSiteIsNamedAndAskedAboutBeforeAnythingIsSent)
{
    const QString secure = QStringLiteral("https://127.0.0.1:") + QString::number(site.port());
    struct Case {
        const char *what;
        QString link;
        QString stored;           // "DefaultURL" before the link
        const char *questionKey;  // nullptr: no question, the probes start
    };
    const std::vector<Case> cases = {
        {"plain http", serverUrl(), serverUrl(), "insecureSiteTitle"},
        {"another site than the last one", secure, QStringLiteral("https://desk.example.com"), "linkedSiteTitle"},
        {"no site used yet", secure, QString(), "linkedSiteTitle"},
        // Nothing listens there: the check fails at once, and no question came before it.
        {"the site last used", QStringLiteral("https://127.0.0.1:1"), QStringLiteral("https://127.0.0.1:1"), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        site.clearRequests();
        if (c.stored.isEmpty())
            services->defaults().remove(QStringLiteral("DefaultURL"));
        else
            services->defaults().setString(QStringLiteral("DefaultURL"), c.stored);
        ASSERT_TRUE(shell.app->openUrl(QUrl(QStringLiteral("kelvaron://open?baseurl=") + c.link)));
        ASSERT_TRUE(siteScreen());
        EXPECT_EQ(siteScreen()->urlTextField->textField->text(), c.link);
        if (!c.questionKey) {
            EXPECT_FALSE(alert()) << alertTitle().toStdString();
            EXPECT_TRUE(siteScreen()->isValidating());
            ASSERT_TRUE(UiDriver::waitUntil([&] { return !siteScreen()->isValidating(); }, 15000));
            if (alert())
                answerAlert(text("ok"));
            continue;
        }
        ASSERT_TRUE(UiDriver::waitUntil([&] { return alert() != nullptr; }));
        ASSERT_EQ(alertTitle(), text(c.questionKey));
        EXPECT_TRUE(alert()->message().contains(c.link)) << alert()->message().toStdString();
        EXPECT_FALSE(siteScreen()->isValidating());
        answerAlert(text("cancel"));
        EXPECT_TRUE(site.requests().empty()) << "nothing went to the link's site";
        EXPECT_EQ(urlValidationScreenRecord()->url.value_or(QString()), QString());
    }

    // Agreed to, the link's plain-http site is checked.
    ASSERT_TRUE(shell.app->openUrl(QUrl(QStringLiteral("kelvaron://open?baseurl=") + serverUrl())));
    ASSERT_TRUE(UiDriver::waitUntil([&] { return alert() != nullptr; }));
    ASSERT_EQ(alertTitle(), text("insecureSiteTitle"));
    bool evaluated = false;
    QObject::connect(siteScreen(), &UrlValidationScreen::validationEvaluated, siteScreen(), [&] { evaluated = true; });
    answerAlert(text("continueInsecure"));
    ASSERT_TRUE(UiDriver::waitUntil([&] { return evaluated; }, 15000));
    ASSERT_TRUE(container());
    EXPECT_EQ(urlValidationScreenRecord()->url, serverUrl());
}

// "https://desk.example.com@elsewhere" reads as the site and leads elsewhere: a link or a
// typed address of that form is refused, the refusal names only the origin it leads to, and
// nothing goes there.
TEST_F(UrlValidationScreenUiTest, AnAddressDisguisedByAUserInfoPartIsRefusedNamingItsRealOrigin)
{
    const QString port = QString::number(site.port());
    enum class How { Link, Typed, TypedForSingleSignOn };
    struct Case {
        const char *what;
        QString address;
        How how;
        QString leadsTo;
    };
    const std::vector<Case> cases = {
        {"a link over https", QStringLiteral("https://desk.example.com@127.0.0.1:") + port, How::Link,
         QStringLiteral("https://127.0.0.1:") + port},
        {"a link over http", QStringLiteral("http://desk.example.com@127.0.0.1:") + port, How::Link, serverUrl()},
        {"a link without a scheme", QStringLiteral("desk.example.com@127.0.0.1:") + port, How::Link,
         QStringLiteral("https://127.0.0.1:") + port},
        {"a link with a password part", QStringLiteral("http://desk.example.com:443@127.0.0.1:") + port, How::Link,
         serverUrl()},
        {"a link whose real host is the site", QStringLiteral("http://someone@127.0.0.1:") + port, How::Link,
         serverUrl()},
        {"typed", QStringLiteral("http://desk.example.com@127.0.0.1:") + port, How::Typed, serverUrl()},
        {"typed for single sign-on", QStringLiteral("http://desk.example.com@127.0.0.1:") + port,
         How::TypedForSingleSignOn, serverUrl()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        site.clearRequests();
        services->defaults().setString(QStringLiteral("DefaultURL"), QStringLiteral("https://desk.example.com"));
        if (c.how != How::Link) {
            typeInto(siteScreen()->urlTextField, c.address);
            ASSERT_TRUE(UiDriver::click(c.how == How::Typed ? siteScreen()->loginButton : siteScreen()->singleSignOnButton));
        } else {
            ASSERT_TRUE(shell.app->openUrl(
                QUrl(QStringLiteral("kelvaron://open?issueKey=XX-1&baseurl=") + QString::fromLatin1(QUrl::toPercentEncoding(c.address)))));
        }
        ASSERT_TRUE(UiDriver::waitUntil([&] { return alert() != nullptr; }));
        EXPECT_EQ(alertTitle(), text("linkOtherSiteTitle"));
        const QString message = alert()->message();
        EXPECT_TRUE(message.startsWith(text("siteAddressDisguised"))) << message.toStdString();
        EXPECT_TRUE(message.endsWith(u'\n' + c.leadsTo)) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("desk.example.com"))) << message.toStdString();
        ASSERT_EQ(alert()->actions().size(), 1) << "nothing to agree to";
        EXPECT_FALSE(siteScreen()->isValidating());
        answerAlert(text("ok"));
        QTest::qWait(50);
        EXPECT_FALSE(siteScreen()->isValidating());
        EXPECT_TRUE(site.requests().empty()) << "something went to the address it leads to";
        EXPECT_EQ(shell.delegate->baseURL, QString());
        EXPECT_EQ(shell.delegate->issueKey, QString());
        ASSERT_TRUE(siteScreen()) << "the single sign-on page opened";
        EXPECT_FALSE(siteScreen()->urlTextField->textField->text().contains(u'@') && c.how == How::Link);
        EXPECT_EQ(urlValidationScreenRecord()->url.value_or(QString()), QString());
        EXPECT_EQ(services->defaults().stringValue(QStringLiteral("DefaultURL")), QStringLiteral("https://desk.example.com"));
    }
}

// A link the user declines, or one refused, leaves nothing behind: a sign-in to the site the
// user then chose opens no request of it, and its key is never asked of that site. A link for
// the site signed in to still opens its request.
TEST_F(UrlValidationScreenUiTest, ADeclinedOrRefusedLinkOpensNoRequestAfterTheNextSignIn)
{
    site.addUser("jane", "secret");
    struct Case {
        const char *what;
        QString linkSite;
        const char *questionKey;
        const char *answerKey;
        bool opens;
    };
    const std::vector<Case> cases = {
        {"another site, declined", QStringLiteral("https://other.example.org"), "linkedSiteTitle", "cancel", false},
        {"another site over http, declined", QStringLiteral("http://other.example.org"), "insecureSiteTitle", "cancel",
         false},
        {"a disguised site, refused", QStringLiteral("https://") + QUrl(serverUrl()).authority() + QStringLiteral("@other.example.org"),
         "linkOtherSiteTitle", "ok", false},
        {"the site itself, agreed", serverUrl(), "insecureSiteTitle", "continueInsecure", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(siteScreen());
        services->defaults().setString(QStringLiteral("DefaultURL"), serverUrl());
        site.clearRequests();
        ASSERT_TRUE(shell.app->openUrl(QUrl(QStringLiteral("kelvaron://open?issueKey=XX-1&portalid=1&username=mallory&baseurl=")
                                            + QString::fromLatin1(QUrl::toPercentEncoding(c.linkSite)))));
        ASSERT_TRUE(siteScreen());
        ASSERT_TRUE(UiDriver::waitUntil([&] { return alert() != nullptr; }));
        ASSERT_EQ(alertTitle(), text(c.questionKey));
        if (c.opens) {
            bool evaluated = false;
            QObject::connect(siteScreen(), &UrlValidationScreen::validationEvaluated, siteScreen(),
                             [&] { evaluated = true; }, Qt::SingleShotConnection);
            answerAlert(text(c.answerKey));
            ASSERT_TRUE(UiDriver::waitUntil([&] { return evaluated; }, 15000));
        } else {
            answerAlert(text(c.answerKey));
            submitSite(serverUrl());
        }
        ASSERT_TRUE(signIn()) << UiDriver::visibleTexts(window()).join(u'|').toStdString();
        EXPECT_EQ(signIn()->userNameTextField->textField->text() == QStringLiteral("mallory"), c.opens);
        typeInto(signIn()->userNameTextField, QStringLiteral("jane"));
        typeInto(signIn()->passwordTextField, QStringLiteral("secret"));
        ASSERT_TRUE(UiDriver::click(signIn()->loginButton));
        // The screens' delays run on the test's clock.
        const auto askedForTheKey = [&] {
            services->clock().advance(500);
            for (const testsite::RecordedRequest &r : site.requests())
                if (r.target.find("XX-1") != std::string::npos || r.body.find("XX-1") != std::string::npos)
                    return true;
            return false;
        };
        // The request opens on the turn after the home tab is built.
        ASSERT_TRUE(UiDriver::waitUntil([&] {
            auto *tabs = qobject_cast<MainViewController *>(shell.root());
            auto *home = tabs ? qobject_cast<platform::NavigationController *>(
                                    tabs->viewControllers().value(MainViewController::homeTab))
                              : nullptr;
            return home && home->topViewController() && home->topViewController()->isViewLoaded();
        }, 15000)) << alertTitle().toStdString();
        if (c.opens) {
            EXPECT_TRUE(UiDriver::waitUntil(askedForTheKey, 10000)) << "the link's request did not open";
        } else {
            EXPECT_FALSE(UiDriver::waitUntil(askedForTheKey, 1500)) << "the declined link's request was asked of the site";
        }
        EXPECT_EQ(shell.delegate->issueKey, QString());
        CommonLogout::logout(serverUrl());
        ASSERT_TRUE(UiDriver::waitUntil([&] { return siteScreen() != nullptr && !alert(); }, 15000));
    }
}
