#include "app/ShellFixture.h"
#include "support/SiteTest.h"
#include "support/UiDriver.h"

#include "app/MainViewController.h"
#include "platform/core/AppSettings.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/AccessibilityAudit.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "profile/LanguageRestApi.h"
#include "profile/LanguagesSuggestionViewController.h"
#include "profile/Profile.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "session/RequestWrites.h"
#include "support/TransitionOnItsWay.h"
#include "platform/ui/Banner.h"
#include "profile/SupportMail.h"
#include "site/AnyLanguageBundle.h"
#include "site/Branded.h"
#include "site/UserDetails.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>

#include <nlohmann/json.hpp>

namespace {

using testsite::Reply;

const std::string kCustomerUser = "/rest/servicedesk/1/customer/user";
const std::string kAddonLanguages = "/rest/intenso/translation/1.0/configuration/languages";

QString tableText(const QString &code, const char *key)
{
    return AnyLanguageBundle(*Bundle::pathForLanguage(code)).localizedString(QString::fromLatin1(key));
}

TEST(LanguageCodes, NormalisedAsTheAppNamesItsTables)
{
    const std::pair<const char *, const char *> cases[] = {
        {"en_US", "en"}, {"uk", "uk"}, {"nl_NL", "nl-NL"}, {"pt_BR", "pt-BR"}, {"de_DE", "de"}, {"zh-Hans", "zh-Hans"},
    };
    for (const auto &[code, normal] : cases)
        EXPECT_EQ(LanguagesSuggestionViewController::normalizedCode(QString::fromLatin1(code)), QString::fromLatin1(normal))
            << code;
    EXPECT_EQ(LanguagesSuggestionViewController::localeIdentifier(QStringLiteral("tr")), QStringLiteral("tr_TR"));
    EXPECT_EQ(LanguagesSuggestionViewController::localeIdentifier(QStringLiteral("uk")), QStringLiteral("uk_UA"))
        << "Ukrainian is spoken in Ukraine";
    EXPECT_EQ(LanguagesSuggestionViewController::agentLocale(QStringLiteral("en")), QStringLiteral("en-US"));
    EXPECT_EQ(LanguagesSuggestionViewController::agentLocale(QStringLiteral("de")), QStringLiteral("de"));
    EXPECT_EQ(LanguagesSuggestionViewController::displayName(QStringLiteral("de_DE"), QStringLiteral("EN")),
              QStringLiteral("German (Germany)"));
    EXPECT_EQ(LanguagesSuggestionViewController::displayName(QStringLiteral("fr"), QStringLiteral("DE")),
              QStringLiteral("Französisch"));
    EXPECT_EQ(LanguagesSuggestionViewController::displayName(QStringLiteral("es"), QStringLiteral("ES")),
              QStringLiteral("Español")) << "a row starts with a capital";
}

// The language screen of a signed-in user, reached from the profile.
class LanguagesUiTest : public SiteTest {
protected:
    void SetUp() override
    {
        SiteTest::SetUp();
        Bundle::setLanguage(QStringLiteral("en"));
    }
    void TearDown() override
    {
        SupportMail::setOpener({});
        shell.quit();
        SiteTest::TearDown();
    }

    bool launch(const QString &siteUrl)
    {
        ShellFixture::signIn(siteUrl);
        return shell.launch(services->defaults()) && tabs();
    }

    static QString text(const char *key) { return Bundle::localized(QString::fromLatin1(key)); }
    static std::shared_ptr<UserDetails> user() { return CoreDataStack().fetchOrCreate<UserDetails>(); }
    MainViewController *tabs() const { return qobject_cast<MainViewController *>(shell.root()); }
    platform::AlertController *alert() const { return platform::AlertController::topAlert(shell.delegate->window()); }
    bool waitForAlert() { return QTest::qWaitFor([&] { return alert() != nullptr; }); }

    // Opens the profile, then its language row.
    LanguagesSuggestionViewController *openLanguages()
    {
        if (!UiDriver::clickText(shell.delegate->window(), text("profile")))
            return nullptr;
        auto *navigation = qobject_cast<platform::NavigationController *>(tabs()->tab(QStringLiteral("profileTab")));
        auto *profile = navigation ? qobject_cast<Profile *>(navigation->topViewController()) : nullptr;
        if (!profile || !QTest::qWaitFor([&] { return profile->isAppeared(); }))
            return nullptr;
        QWidget *row = profile->tableView->cellForRow({0, Profile::LanguageRow});
        if (!row || !UiDriver::click(row))
            return nullptr;
        LanguagesSuggestionViewController *screen = nullptr;
        (void)QTest::qWaitFor([&] {
            auto *presented = qobject_cast<platform::NavigationController *>(profile->presentedViewController());
            screen = presented ? qobject_cast<LanguagesSuggestionViewController *>(presented->topViewController()) : nullptr;
            return screen && screen->isAppeared();
        });
        return screen;
    }

    static QString rowTitle(LanguagesSuggestionViewController *screen, int row)
    {
        auto *cell = qobject_cast<platform::TableViewCell *>(screen->tableView->cellForRow({0, row}));
        return cell ? cell->textLabel()->text() : QString();
    }
    bool choose(LanguagesSuggestionViewController *screen, int row)
    {
        QWidget *cell = screen->tableView->cellForRow({0, row});
        return cell && UiDriver::click(cell);
    }
    // The tab bar built after a choice.
    bool waitForNewTabs(MainViewController *old)
    {
        return QTest::qWaitFor([&] { return tabs() && tabs() != old; }, 5000);
    }

    void serveAddonLanguages(const std::string &languages)
    {
        services->defaults().setBool(QStringLiteral("translationForeJiraExists"), true);
        site.route("POST", kAddonLanguages, [languages](const testsite::RecordedRequest &) {
            return Reply::json(R"({"languageSwitcherLanguages":)" + languages + "}");
        });
    }

    ShellFixture shell;
};

TEST_F(LanguagesUiTest, WithoutTheAddOnTheShippedLanguagesAreListedAndAChoiceSwitchesTheInterface)
{
    ASSERT_TRUE(launch(serverUrl()));
    site.route("PUT", kCustomerUser, [](const testsite::RecordedRequest &) { return Reply::empty(204); });
    MainViewController *before = tabs();
    LanguagesSuggestionViewController *screen = openLanguages();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->languages, Branded::supportedLanguageCodes());
    EXPECT_EQ(screen->tableView->numberOfRows(0), 11);
    EXPECT_EQ(rowTitle(screen, 2), QStringLiteral("Turkish"));
    EXPECT_EQ(rowTitle(screen, 4), QStringLiteral("Dutch (Netherlands)"));
    EXPECT_TRUE(UiDriver::findByName<QLabel>(screen->tableView->cellForRow({0, 1}), QStringLiteral("selectedMark")))
        << "English is the current language";
    // A screen reader hears which row is the current language from the row, not the mark.
    for (int row : {1, 2}) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(screen->tableView->cellForRow({0, row}));
        ASSERT_NE(face, nullptr);
        EXPECT_TRUE(face->state().checkable);
        EXPECT_EQ(face->state().checked, row == 1) << "row " << row;
    }
    EXPECT_EQ(platform::AccessibilityAudit::unnamed(screen->view()), QStringList());
    EXPECT_TRUE(site.requestsTo(kCustomerUser).empty()) << "nothing is asked before a choice";

    site.clearRequests();
    ASSERT_TRUE(choose(screen, 2));
    ASSERT_TRUE(waitForNewTabs(before));
    const auto sent = site.requestsTo(kCustomerUser);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "PUT");
    EXPECT_EQ(nlohmann::json::parse(sent[0].body), nlohmann::json({{"languageKey", "tr_TR"}}));
    EXPECT_EQ(sent[0].header("X-Atlassian-Token"), "no-check");
    EXPECT_EQ(sent[0].header("User-Agent"), LanguageRestApi::userAgent().toStdString());
    EXPECT_EQ(sent[0].header("User-Agent").find("Postman"), std::string::npos);
    EXPECT_EQ(services->defaults().stringValue(QStringLiteral("languageSelected")), QStringLiteral("tr"));
    EXPECT_EQ(services->defaults().stringValue(QStringLiteral("currentLanguage")), QStringLiteral("TR"));
    EXPECT_EQ(tabs()->tab(QStringLiteral("profileTab"))->tabBarItem()->title(), tableText(QStringLiteral("tr"), "profile"));
    EXPECT_EQ(alert(), nullptr) << "the site took it";
}

TEST_F(LanguagesUiTest, ARefusedChoiceStillSwitchesAndSaysTheSiteKeptTheOldLanguage)
{
    ASSERT_TRUE(launch(serverUrl()));
    site.script("PUT", kCustomerUser, Reply::empty(500));
    MainViewController *before = tabs();
    LanguagesSuggestionViewController *screen = openLanguages();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(choose(screen, 8));
    ASSERT_TRUE(waitForNewTabs(before));
    EXPECT_EQ(services->defaults().stringValue(QStringLiteral("currentLanguage")), QStringLiteral("DE"));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alert()->message(), tableText(QStringLiteral("de"), "languageKeptBySite"));
}

// Back before the site has answered: the choice is the session's, so the app takes the
// language once the site has it, and no write is left running.
TEST_F(LanguagesUiTest, AChoiceLeftWithBackBeforeItsAnswerStillSwitchesTheInterface)
{
    ASSERT_TRUE(launch(serverUrl()));
    site.route("PUT", kCustomerUser, [](const testsite::RecordedRequest &) { return Reply::empty(204); });
    MainViewController *before = tabs();
    QPointer<LanguagesSuggestionViewController> screen = openLanguages();
    ASSERT_TRUE(screen);
    site.hold("PUT", kCustomerUser);
    ASSERT_TRUE(choose(screen, 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.heldAnswers("PUT", kCustomerUser) == 1; }, 5000));
    ASSERT_EQ(RequestWrites::session()->running(), 1);
    screen->navigationItem()->leftBarButtonItem()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.isNull(); }, 5000));
    site.release("PUT", kCustomerUser);
    ASSERT_TRUE(waitForNewTabs(before));
    EXPECT_EQ(site.requestsTo(kCustomerUser).size(), 1u);
    EXPECT_EQ(services->defaults().stringValue(QStringLiteral("currentLanguage")), QStringLiteral("TR"));
    EXPECT_EQ(tabs()->tab(QStringLiteral("profileTab"))->tabBarItem()->title(), tableText(QStringLiteral("tr"), "profile"));
    EXPECT_EQ(RequestWrites::session()->running(), 0);
    QTest::qWait(50);
    EXPECT_EQ(alert(), nullptr) << "the site took it";
}

// The window is not rebuilt under a change on its way without asking: "wait for it" rebuilds
// it in the new language once the change has ended, "rebuild now" at once.
TEST_F(LanguagesUiTest, ALanguageSwitchWhileAChangeIsOnItsWayAsksAndCanWaitForIt)
{
    ASSERT_TRUE(launch(serverUrl()));
    site.route("PUT", kCustomerUser, [](const testsite::RecordedRequest &) { return Reply::empty(204); });
    for (bool wait : {true, false}) {
        SCOPED_TRACE(wait ? "wait for it" : "rebuild now");
        MainViewController *before = tabs();
        LanguagesSuggestionViewController *screen = openLanguages();
        ASSERT_TRUE(screen);
        TransitionOnItsWay transition(site);
        ASSERT_TRUE(transition.start(screen->navigationController()));
        ASSERT_TRUE(choose(screen, wait ? 2 : 1));
        ASSERT_TRUE(waitForAlert());
        EXPECT_EQ(alert()->message(), text("switchWhileSending"));
        EXPECT_EQ(tabs(), before) << "nothing rebuilt before the answer";
        ASSERT_TRUE(UiDriver::clickText(alert()->view(), text(wait ? "waitForIt" : "switchNow")));
        if (wait) {
            QTest::qWait(50);
            EXPECT_EQ(tabs(), before);
            ASSERT_TRUE(transition.release());
            ASSERT_TRUE(waitForNewTabs(before)) << "rebuilt once the change has ended";
        } else {
            ASSERT_TRUE(waitForNewTabs(before));
            EXPECT_EQ(RequestWrites::session()->running(), 1) << "the change goes on";
            ASSERT_TRUE(transition.release());
        }
        EXPECT_EQ(transition.received(), 1u);
        site.clearRequests();
        for (platform::Banner *said : shell.delegate->window()->findChildren<platform::Banner *>())
            delete said;
    }
}

TEST_F(LanguagesUiTest, TheAddOnsListIsShownAndItsCodeSetThroughIt)
{
    serveAddonLanguages(R"({"en_US":"English","de_DE":"Deutsch"})");
    site.routePrefix("POST", "/rest/intenso/translation/1.0/configuration/setLanguage/",
                     [](const testsite::RecordedRequest &) { return Reply::json("{}"); });
    ASSERT_TRUE(launch(serverUrl()));
    MainViewController *before = tabs();
    LanguagesSuggestionViewController *screen = openLanguages();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->tableView->numberOfRows(0) == 2; }));
    EXPECT_EQ(rowTitle(screen, 0), QStringLiteral("English (United States)"));
    EXPECT_EQ(rowTitle(screen, 1), QStringLiteral("German (Germany)"));
    ASSERT_TRUE(choose(screen, 1));
    ASSERT_TRUE(waitForNewTabs(before));
    const auto sent = site.requestsTo("/rest/intenso/translation/1.0/configuration/setLanguage/de_DE");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].header("X-Atlassian-Token"), "no-check");
    EXPECT_EQ(services->defaults().stringValue(QStringLiteral("languageSelected")), QStringLiteral("de"));
    EXPECT_EQ(services->defaults().stringValue(QStringLiteral("currentLanguage")), QStringLiteral("DE"));
}

TEST_F(LanguagesUiTest, ALanguageWithoutTextsCanBeTakenAnywayOrAskedForByMail)
{
    serveAddonLanguages(R"({"pt_BR":"Português","nl_NL":"Nederlands"})");
    site.routePrefix("POST", "/rest/intenso/translation/1.0/configuration/setLanguage/",
                     [](const testsite::RecordedRequest &) { return Reply::json("{}"); });
    std::vector<platform::MailComposer::Mail> mails;
    SupportMail::setOpener([&](const platform::MailComposer::Mail &mail) {
        mails.push_back(mail);
        return true;
    });
    ASSERT_TRUE(launch(serverUrl()));
    user()->userInfodisplayName = QStringLiteral("Jane Doe");
    services->defaults().setString(QStringLiteral("currentLanguage"), QStringLiteral("NL-NL"));
    MainViewController *before = tabs();
    LanguagesSuggestionViewController *screen = openLanguages();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->tableView->numberOfRows(0) == 2; }));
    const int dutch = int(screen->languages.indexOf(QStringLiteral("nl_NL")));
    const int portuguese = int(screen->languages.indexOf(QStringLiteral("pt_BR")));
    ASSERT_GE(dutch, 0);
    ASSERT_GE(portuguese, 0);
    EXPECT_TRUE(UiDriver::findByName<QLabel>(screen->tableView->cellForRow({0, dutch}), QStringLiteral("selectedMark")))
        << "NL-NL marks nl_NL";
    EXPECT_TRUE(UiDriver::findByName<QLabel>(screen->tableView->cellForRow({0, portuguese}), QStringLiteral("unselectedMark")));

    ASSERT_TRUE(choose(screen, portuguese));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alert()->message(), text("languageNotSupported"));
    ASSERT_TRUE(alert()->triggerAction(text("contactSupport")));
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_TRUE(mails[0].subject.startsWith(QStringLiteral("Kelvaron: Language - ")));
    EXPECT_TRUE(mails[0].subject.endsWith(QStringLiteral(" - Jane Doe")));
    EXPECT_EQ(tabs(), before) << "asking by mail changes nothing";

    ASSERT_TRUE(choose(screen, portuguese));
    ASSERT_TRUE(waitForAlert());
    ASSERT_TRUE(alert()->triggerAction(text("ok")));
    ASSERT_TRUE(waitForNewTabs(before));
    EXPECT_EQ(services->defaults().stringValue(QStringLiteral("languageSelected")), QStringLiteral("pt-BR"));
    EXPECT_EQ(services->defaults().stringValue(QStringLiteral("currentLanguage")), QStringLiteral("PT-BR"));
}

TEST_F(LanguagesUiTest, AnAgentOfACloudSiteSetsTheChosenRowsLocaleWithTheIdentityService)
{
    services->settings().set(QStringLiteral("identityServiceURL"), serverUrl());
    site.routePrefix("PATCH", "/gateway/api/users/", [](const testsite::RecordedRequest &) { return Reply::json("{}"); });
    {
        CoreDataStack store;
        const auto details = store.fetchOrCreate<UserDetails>();
        details->agentForPortal = true;
        details->accountId = QStringLiteral("acc1");
        store.saveContext();
    }
    ASSERT_TRUE(launch(cloudUrl()));
    MainViewController *before = tabs();
    LanguagesSuggestionViewController *screen = openLanguages();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(choose(screen, 1));
    ASSERT_TRUE(waitForNewTabs(before));
    const auto sent = site.requestsTo("/gateway/api/users/acc1/manage/profile");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "PATCH");
    EXPECT_EQ(nlohmann::json::parse(sent[0].body), nlohmann::json({{"locale", "en-US"}}));
    EXPECT_EQ(sent[0].header("User-Agent"), LanguageRestApi::userAgent().toStdString());
    EXPECT_TRUE(cloudSite().requestsTo(kCustomerUser).empty());
}

TEST_F(LanguagesUiTest, AnAgentWithoutAnAccountIdChoosesNothing)
{
    {
        CoreDataStack store;
        store.fetchOrCreate<UserDetails>()->agentForPortal = true;
        store.saveContext();
    }
    ASSERT_TRUE(launch(cloudUrl()));
    MainViewController *before = tabs();
    LanguagesSuggestionViewController *screen = openLanguages();
    ASSERT_TRUE(screen);
    cloudSite().clearRequests();
    ASSERT_TRUE(choose(screen, 1));
    QTest::qWait(100);
    EXPECT_EQ(tabs(), before);
    EXPECT_EQ(services->defaults().stringValue(QStringLiteral("currentLanguage")), QStringLiteral("EN"));
}

} // namespace
