#include "session/SessionScreenTest.h"

#include "UrlText.h"

#include "details/Comment.h"
#include "platform/ui/Banner.h"
#include "session/RequestWrites.h"
#include "details/CommonRequestActions.h"
#include "details/SharedWithActionSheet.h"
#include "details/TransitionCommentOpener.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "site/CookieStore.h"
#include "ui/DefaultPopUp.h"
#include "ui/SearchView.h"

#include <QClipboard>
#include <QFile>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QNetworkCookie>
#include <QPlainTextEdit>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace {

using testsite::Reply;

const std::string kTransitions = "/rest/servicedeskapi/request/DESK-1/transition";
const std::string kSearch = "/rest/servicedesk/1/customer/participants/DESK-1/search";

// A screen that offers a request's actions and is told when a transition went through.
class OpenerScreen : public platform::ViewController, public TransitionCommentOpener {
public:
    platform::ActivityIndicator *indicator = nullptr;
    int performed = 0;
    void transitionPerformed() override { ++performed; }

protected:
    QWidget *loadView() override
    {
        auto *view = new QWidget;
        indicator = new platform::ActivityIndicator(view);
        return view;
    }
};

class CommonRequestActionsUiTest : public SessionScreenTest {
protected:
    void SetUp() override
    {
        SessionScreenTest::SetUp();
        window->resize(390, 800);
        list->hide();
    }

    void TearDown() override
    {
        CommonRequestActions::setMailOpener({});
        SessionScreenTest::TearDown();
    }

    // Signs in on site (the server site unless told) as the stored site's customer.
    void signIn(testsite::FakeSite &on, const QString &url) { signInWithSession(on, url); }

    OpenerScreen *show()
    {
        opener = new OpenerScreen;
        navigation = new platform::NavigationController(opener);
        bool shown = false;
        window->rootViewController()->present(navigation, false, [&] { shown = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown; }));
        return opener;
    }

    DefaultPopUp *transitionList() const
    {
        return alert() ? qobject_cast<DefaultPopUp *>(alert()->contentViewController()) : nullptr;
    }
    SharedWithActionSheet *picker() const
    {
        return alert() ? qobject_cast<SharedWithActionSheet *>(alert()->contentViewController()) : nullptr;
    }
    Comment *commentScreen() const { return qobject_cast<Comment *>(navigation->topViewController()); }

    std::vector<testsite::RecordedRequest> sent(testsite::FakeSite &on, const std::string &path,
                                                const std::string &method) const
    {
        std::vector<testsite::RecordedRequest> found;
        for (const testsite::RecordedRequest &r : on.requestsTo(path))
            if (r.method == method)
                found.push_back(r);
        return found;
    }

    static std::string queryOf(const testsite::RecordedRequest &r) { return r.query; }

    bool dismissAlert()
    {
        platform::AlertController *shown = alert();
        return shown && shown->triggerAction(shown->actions().first()) && QTest::qWaitFor([&] { return !alert(); });
    }

    OpenerScreen *opener = nullptr;
    platform::NavigationController *navigation = nullptr;
};

TEST_F(CommonRequestActionsUiTest, ATransitionIsChosenCommentedAndSentOnceThenTheRequestHasNoneLeft)
{
    signIn(site, serverUrl());
    show();
    CommonRequestActions::loadTransitions(opener, opener->indicator, QStringLiteral("DESK-1"));
    EXPECT_TRUE(opener->indicator->isAnimating());
    ASSERT_TRUE(QTest::qWaitFor([&] { return transitionList() != nullptr; }, 10000));
    EXPECT_FALSE(opener->indicator->isAnimating());
    const auto asked = sent(site, kTransitions, "GET");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].header("X-ExperimentalApi"), "opt-in");
    ASSERT_EQ(transitionList()->tableValue().size(), 2);
    EXPECT_EQ(transitionList()->tableValue().at(1).name, QStringLiteral("Resolve this issue"));

    ASSERT_TRUE(UiDriver::click(transitionList()->tableView()->cellForRow({0, 0})));
    ASSERT_TRUE(QTest::qWaitFor([&] { return commentScreen() != nullptr && !alert(); }));
    EXPECT_EQ(commentScreen()->navigationItem()->title(), QStringLiteral("Cancel request"));
    EXPECT_EQ(commentScreen()->textView()->placeholderText(), text("addCommentTransitionPlaceHolder"));

    // The placeholder is never sent, and a second click while the first is on its way sends nothing.
    ASSERT_TRUE(UiDriver::clickText(window.get(), text("done")));
    EXPECT_FALSE(commentScreen()->barButton()->isEnabled());
    UiDriver::clickText(window.get(), text("done"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opener->performed == 1; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigation->topViewController() == opener; }));
    const auto moved = sent(site, kTransitions + "/", "POST");
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(moved[0].body), nlohmann::json::parse(R"({"id":"11","additionalComment":{"body":""}})"));

    CommonRequestActions::loadTransitions(opener, opener->indicator, QStringLiteral("DESK-1"));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertTitle(), text("noTransition"));
    EXPECT_EQ(transitionList(), nullptr);
}

TEST_F(CommonRequestActionsUiTest, AFailedTransitionKeepsTheScreenWithItsText)
{
    signIn(site, serverUrl());
    site.script("POST", kTransitions + "/", Reply::json(R"({"errorMessage":"No"})", 500), 1);
    show();
    CommonRequestActions::loadTransitions(opener, opener->indicator, QStringLiteral("DESK-1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return transitionList() != nullptr; }, 10000));
    ASSERT_TRUE(UiDriver::click(transitionList()->tableView()->cellForRow({0, 1})));
    ASSERT_TRUE(QTest::qWaitFor([&] { return commentScreen() != nullptr && !alert(); }));
    ASSERT_TRUE(UiDriver::type(commentScreen()->textView(), QStringLiteral("Fixed by a restart")));
    ASSERT_TRUE(UiDriver::clickText(window.get(), text("done")));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alertTitle(), text("errorInTransition"));
    EXPECT_EQ(commentScreen()->textView()->toPlainText(), QStringLiteral("Fixed by a restart"));
    EXPECT_TRUE(commentScreen()->barButton()->isEnabled());
    EXPECT_FALSE(commentScreen()->activityIndicatorView()->isAnimating());
    EXPECT_EQ(opener->performed, 0);
    ASSERT_TRUE(dismissAlert());

    // The next try goes through with the typed text.
    ASSERT_TRUE(UiDriver::clickText(window.get(), text("done")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opener->performed == 1; }, 10000));
    const auto moved = sent(site, kTransitions + "/", "POST");
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(moved[1].body)["additionalComment"]["body"], "Fixed by a restart");
    EXPECT_EQ(nlohmann::json::parse(moved[1].body)["id"], "21");
}

// The transition's screen goes before the answer (Back), and the site refuses it: the refusal
// is said with the site's words, and choosing the same transition again opens on the comment
// typed for it; another transition opens empty.
TEST_F(CommonRequestActionsUiTest, ATransitionRefusedAfterItsScreenWentKeepsItsCommentForTheRetry)
{
    signIn(site, serverUrl());
    show();
    const auto openTransition = [&](int row) {
        CommonRequestActions::loadTransitions(opener, opener->indicator, QStringLiteral("DESK-1"));
        return QTest::qWaitFor([&] { return transitionList() != nullptr; }, 10000)
               && UiDriver::click(transitionList()->tableView()->cellForRow({0, row}))
               && QTest::qWaitFor([&] { return commentScreen() != nullptr && !alert(); });
    };
    ASSERT_TRUE(openTransition(1));
    ASSERT_TRUE(UiDriver::type(commentScreen()->textView(), QStringLiteral("Fixed by a restart")));
    site.hold("POST", kTransitions + "/");
    site.script("POST", kTransitions + "/", Reply::json(R"({"errorMessage":"The request is closed"})", 400), 1);
    ASSERT_TRUE(UiDriver::clickText(window.get(), text("done")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.heldAnswers("POST", kTransitions + "/") == 1; }, 5000));
    navigation->popViewController(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigation->topViewController() == opener; }));
    site.release("POST", kTransitions + "/");
    ASSERT_TRUE(QTest::qWaitFor([&] { return RequestWrites::session()->running() == 0; }, 10000));
    auto *said = window->findChild<platform::Banner *>(QStringLiteral("requestWriteBanner"));
    ASSERT_TRUE(said) << "said where nothing shows the request";
    EXPECT_EQ(said->title(), QStringLiteral("DESK-1: ") + text("writeRefused"));
    EXPECT_EQ(said->subtitle(), QStringLiteral("The request is closed"));

    ASSERT_TRUE(openTransition(0));
    EXPECT_TRUE(commentScreen()->textView()->toPlainText().isEmpty()) << "another transition has its own comment";
    navigation->popViewController(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigation->topViewController() == opener; }));
    ASSERT_TRUE(openTransition(1));
    EXPECT_EQ(commentScreen()->textView()->toPlainText(), QStringLiteral("Fixed by a restart"));
    ASSERT_TRUE(UiDriver::clickText(window.get(), text("done")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opener->performed == 1; }, 10000));
    const auto moved = sent(site, kTransitions + "/", "POST");
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(moved[1].body)["additionalComment"]["body"], "Fixed by a restart");
    EXPECT_TRUE(RequestWrites::session()->keptAll(QStringLiteral("DESK-1"), RequestWrites::Kind::Transition).isEmpty());
}

TEST_F(CommonRequestActionsUiTest, AFailedTransitionListIsShownByItsBodyOrItsStatus)
{
    struct Case {
        const char *name;
        std::optional<Reply> reply;  // none: the failure carries no record at all
        const char *title;
        QString message;
    };
    const Case cases[] = {
        {"403 without a body", Reply::empty(403), "noPermission", QString()},
        {"401 without a body", Reply::empty(401), "unAuthorizedError", QString()},
        {"500 with JSON", Reply::json(R"({"errorMessage":"Boom","x":{}})", 500), "error", QStringLiteral("\nBoom")},
        {"500 with HTML", Reply::html("<html><body>Internal error</body></html>", 500), "internalServerError", QString()},
        {"no record", std::nullopt, "unableToConnect", QString()},
    };
    signIn(site, serverUrl());
    show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<bool> shown;
        if (c.reply) {
            site.script("GET", kTransitions, *c.reply, 1);
            CommonRequestActions::loadTransitions(opener, opener->indicator, QStringLiteral("DESK-1"));
        } else {
            CommonRequestActions::showErrorAlert(std::nullopt, opener, [&](bool s) { shown = s; });
            EXPECT_EQ(shown, false);
        }
        ASSERT_TRUE(waitForAlert());
        EXPECT_EQ(alertTitle(), text(c.title));
        EXPECT_EQ(alert()->message(), c.message);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !opener->indicator->isAnimating(); }));
        ASSERT_TRUE(dismissAlert());
    }
}

TEST_F(CommonRequestActionsUiTest, TheLinkOfARequestIsCopiedOrMailed)
{
    storeSite(serverUrl());
    show();
    const QString link = serverUrl() + QStringLiteral("/servicedesk/customer/portal/1/DESK-1");
    QList<platform::MailComposer::Mail> mails;
    CommonRequestActions::setMailOpener([&](const platform::MailComposer::Mail &mail) {
        mails.append(mail);
        return true;
    });

    CommonRequestActions::shareRequestLink(QStringLiteral("DESK-1"), QStringLiteral("1"), opener);
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alert()->message(), link);
    ASSERT_TRUE(UiDriver::clickText(alert()->view(), text("copyLink")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::clipboard()->text() == link; }))
        << QGuiApplication::clipboard()->text().toStdString();

    ASSERT_TRUE(QTest::qWaitFor([&] { return !alert(); }));
    CommonRequestActions::shareRequestLink(QStringLiteral("DESK-1"), QStringLiteral("1"), opener);
    ASSERT_TRUE(waitForAlert());
    ASSERT_TRUE(UiDriver::clickText(alert()->view(), text("email")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return mails.size() == 1; }));
    EXPECT_TRUE(mails[0].body.startsWith(text("shareIssue") + QStringLiteral(" DESK-1 ")));
    EXPECT_TRUE(mails[0].body.endsWith(link));
}

// Without a mail program the share sheet offers the copy alone rather than a choice that
// cannot open.
TEST_F(CommonRequestActionsUiTest, WithoutAMailProgramTheLinkCanOnlyBeCopied)
{
    storeSite(serverUrl());
    show();
    const QByteArray path = qgetenv("PATH");
    const QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    qputenv("PATH", QFile::encodeName(empty.path()));
    CommonRequestActions::shareRequestLink(QStringLiteral("DESK-1"), QStringLiteral("1"), opener);
    qputenv("PATH", path);
    ASSERT_TRUE(waitForAlert());
    QStringList offered;
    for (const platform::AlertAction *action : alert()->actions())
        offered << action->title();
    EXPECT_TRUE(offered.contains(text("copyLink"))) << offered.join(u',').toStdString();
    EXPECT_FALSE(offered.contains(text("email"))) << offered.join(u',').toStdString();
}

// Over both kinds of site: the first search, a typed search half a second after the last
// key, ticks kept across searches, and the share the submit sends.
TEST_F(CommonRequestActionsUiTest, ThePickerFindsAndSharesWithPeopleAndOrganisations)
{
    for (const bool cloud : {false, true}) {
        SCOPED_TRACE(cloud ? "cloud" : "server");
        testsite::FakeSite &on = cloud ? cloudSite() : site;
        signIn(on, cloud ? cloudUrl() : serverUrl());
        on.clearRequests();
        if (!opener)
            show();
        std::vector<std::pair<bool, bool>> reports;  // done, with an error
        CommonRequestActions::showActionSheet(QStringLiteral("DESK-1"), opener->indicator, opener,
                                              [&](bool done, const std::optional<HttpErrorHandler> &error) {
                                                  reports.emplace_back(done, error.has_value());
                                              });
        // The first search leaves as the picker's view loads.
        ASSERT_TRUE(QTest::qWaitFor([&] { return picker() && on.requestsTo(kSearch).size() == 1u && !picker()->isSearching(); },
                                    10000));
        EXPECT_EQ(queryOf(on.requestsTo(kSearch)[0]), cloud ? "q=a" : "q=");
        EXPECT_FALSE(alert()->action(text("submit"))->isEnabled());

        ASSERT_TRUE(UiDriver::type(picker()->searchView()->searchBar(), QStringLiteral("R&D team")));
        services->clock().advance(SearchView::debounceMs - 1);
        EXPECT_EQ(on.requestsTo(kSearch).size(), 1u) << "still typing";
        services->clock().advance(1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return on.requestsTo(kSearch).size() == 2u && !picker()->isSearching(); }, 10000));
        const auto searches = on.requestsTo(kSearch);
        EXPECT_EQ(testsite::UrlText::formFields(searches[1].query).at(0).second, "R&D team");
        ASSERT_EQ(picker()->rows().size(), 1);
        EXPECT_EQ(picker()->rows().at(0).displayName, QStringLiteral("R&D team"));
        ASSERT_TRUE(UiDriver::click(picker()->tableView()->cellForRow({0, 0})));
        EXPECT_TRUE(alert()->action(text("submit"))->isEnabled());

        picker()->searchView()->searchBar()->clear();
        ASSERT_TRUE(UiDriver::type(picker()->searchView()->searchBar(), QStringLiteral("Jane")));
        services->clock().advance(SearchView::debounceMs);
        ASSERT_TRUE(QTest::qWaitFor([&] { return picker()->rows().size() == 1 && !picker()->isSearching()
                                                 && picker()->rows().at(0).Id == QStringLiteral("u1"); }, 10000));
        ASSERT_TRUE(UiDriver::click(picker()->tableView()->cellForRow({0, 0})));
        ASSERT_TRUE(UiDriver::clickText(alert()->view(), text("submit")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return reports.size() == 1; }, 10000));
        EXPECT_EQ(reports[0], std::make_pair(true, false)) << "the site's empty 204 is a success";
        const auto shares = sent(on, std::string("/rest/servicedesk/1/customer/participants/DESK-1/") + (cloud ? "add" : "share"), "PUT");
        ASSERT_EQ(shares.size(), 1u);
        EXPECT_EQ(nlohmann::json::parse(shares[0].body),
                  nlohmann::json::parse(cloud ? R"({"accountIds":["u1"],"organisationIds":["7"]})"
                                              : R"({"usernames":["u1"],"organisationIds":["7"]})"));
        EXPECT_FALSE(opener->indicator->isAnimating());
    }
}

TEST_F(CommonRequestActionsUiTest, OnlyTheNewestSearchFillsThePicker)
{
    signIn(site, serverUrl());
    site.script("GET", kSearch, Reply::json(R"([{"id":"u9","displayName":"Old answer"}])").withDelay(600), 1);
    site.script("GET", kSearch, Reply::json(R"([{"id":7,"type":"ORGANISATION","displayName":"R&D team"}])"), 1);
    site.script("GET", kSearch, Reply::json("[]"), 1);
    show();
    CommonRequestActions::showActionSheet(QStringLiteral("DESK-1"), nullptr, opener, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker() && picker()->searchView() && site.requestsTo(kSearch).size() == 1u; }));
    ASSERT_TRUE(UiDriver::type(picker()->searchView()->searchBar(), QStringLiteral("R")));
    services->clock().advance(SearchView::debounceMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !picker()->rows().isEmpty(); }, 10000));
    EXPECT_EQ(picker()->rows().at(0).Id, QStringLiteral("7")) << "an integer id is read in decimal";
    ASSERT_TRUE(UiDriver::click(picker()->tableView()->cellForRow({0, 0})));
    // The first search's answer comes last and is dropped.
    QTest::qWait(900);
    ASSERT_EQ(picker()->rows().size(), 1);
    EXPECT_EQ(picker()->rows().at(0).displayName, QStringLiteral("R&D team"));

    // A search that finds nobody shows nobody; the tick stays.
    ASSERT_TRUE(UiDriver::type(picker()->searchView()->searchBar(), QStringLiteral("zz")));
    services->clock().advance(SearchView::debounceMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.requestsTo(kSearch).size() == 3u && !picker()->isSearching(); }, 10000));
    EXPECT_TRUE(picker()->rows().isEmpty());
    ASSERT_EQ(picker()->checkedValues().size(), 1);
    EXPECT_EQ(picker()->checkedValues().at(0).anyObject, QStringLiteral("ORGANISATION"));
}

} // namespace
