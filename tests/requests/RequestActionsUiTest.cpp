/*
 * Drives the requests list through its real widgets against a fake HTTP site, and checks what
 * "more" on a row asks the site for and what it then shows. The fixture builds an app window for
 * each test and returns from its set-up once the list has loaded, so a test can swipe at once.
 * Helpers tap "more", read the titles in the sheet and choose one by title; the test then compares
 * the calls the site recorded with the sheet, alert or screen on top. Answers come asynchronously,
 * so each stage waits for its condition before the next one acts.
 */
#include "session/RestSiteTest.h"

#include "details/Comment.h"
#include "details/SharedWithActionSheet.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/SplitViewController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "portals/PushRegistrationSync.h"
#include "requests/Requests.h"
#include "requests/RequestsCells.h"
#include "requests/RequestsStoryboard.h"
#include "site/Bundle.h"
#include "support/QtPrinters.h"
#include "support/UiDriver.h"
#include "ui/ActionItemView.h"
#include "ui/AttachmentPopUp.h"
#include "ui/SwipeableCellActionsView.h"

#include <QApplication>
#include <QTest>

#include <atomic>
#include <memory>

#include <nlohmann/json.hpp>

namespace {

const char *kRequestActionsModels = "/rest/servicedesk/1/customer/models";
// 10010 is the id of DESK-1, as in the answers built by actionsOf. Subscribing and unsubscribing
// share this path and differ in the method, PUT or DELETE.
const char *kSubscription = "/rest/servicedesk/1/customer/notification/subscription/10010";

QString requestActionsText(const char *key) { return Bundle::localized(QString::fromLatin1(key)); }

// The requests tab against the fake site's own requests, DESK-1 first.
class RequestActionsTest : public RestSiteTest {
protected:
    // Language, idiom, stored site and resync observer are all in place before the screen is
    // created, so the list's first load already runs under them. A failed ASSERT here keeps the
    // test body from running, so tests may use list without checking it.
    void SetUp() override
    {
        RestSiteTest::SetUp();
        platform::Animations::setEnabled(false);
        Bundle::setLanguage(QStringLiteral("en"));
        platform::Device::setIdiomOverride(platform::Device::Idiom::Phone);
        storeSite(serverUrl());
        application = std::make_unique<platform::Application>();
        RequestsStoryboard::registerScreens(application->screens());
        // The callback writes into this fixture, so it must be taken off again in TearDown before
        // the fixture is destroyed.
        PushRegistrationSync::setObserver([this](bool on) { resyncs << on; });
        auto *tabs = new platform::TabBarController;
        tabs->setViewControllers(
            {application->screens().instantiate(QStringLiteral("requestsTab")), new platform::ViewController});
        window = std::make_unique<platform::Window>();
        window->resize(390, 760);
        window->setRootViewController(tabs);
        tabs->setSelectedIndex(0);
        window->show();
        auto *split = qobject_cast<platform::SplitViewController *>(tabs->viewControllers().first());
        ASSERT_TRUE(split);
        auto *navigation = qobject_cast<platform::NavigationController *>(split->primaryViewController());
        ASSERT_TRUE(navigation);
        list = qobject_cast<Requests *>(navigation->topViewController());
        ASSERT_TRUE(list);
        // Both conditions are needed: a list that has not begun to load is not loading either, and
        // rows may be there while a load still runs.
        ASSERT_TRUE(UiDriver::waitUntil([this] { return !list->requestArrayDataHolder.isEmpty() && !list->isLoading(); }, 10000));
        // Tests swipe row 0 and expect DESK-1 in bodies and screens, so another order has to stop
        // them here.
        ASSERT_EQ(list->requestArrayDataHolder.first().issueKey, QStringLiteral("DESK-1"));
    }

    // The window goes before the application, the reverse of SetUp. The observer and the idiom
    // override are static state that would otherwise carry over into the next test.
    void TearDown() override
    {
        window.reset();
        application.reset();
        PushRegistrationSync::setObserver({});
        platform::Device::setIdiomOverride(std::nullopt);
        RestSiteTest::TearDown();
    }

    // Whatever alert is on top, be it an action sheet or a plain message, and null when there is
    // none. It is looked up afresh on each call because alerts come and go during a test.
    platform::AlertController *sheet() const { return platform::AlertController::topAlert(window.get()); }
    // Null both when nothing is shown and when the top alert holds something else. Tests therefore
    // recognise an error message as sheet() being set while actionList() is null.
    AttachmentPopUp *actionList() const
    {
        return sheet() ? qobject_cast<AttachmentPopUp *>(sheet()->contentViewController()) : nullptr;
    }

    // Swipes a row (the first unless told) open and taps "more", as a user does.
    bool tapMore(int index = 0)
    {
        auto *row = qobject_cast<RequestsCells *>(list->tableView->cellForRow({0, index}));
        if (!row)
            return false;
        row->showSwipeActions(false);
        // The action views are read only once the row reports that it is open; a row that never
        // opens makes the helper return false instead of clicking on nothing.
        if (!UiDriver::waitUntil([row] { return row->state() == SwipeableCellState::swiped; }))
            return false;
        // "more" is taken to be the first action view. True means only that the click was made:
        // the sheet follows after the site's answer, so callers have to wait for it.
        const auto items = row->actionsView()->actionItemViews();
        return !items.isEmpty() && UiDriver::click(items.at(0));
    }

    // Titles come in row order, which lets choose() use a position in this list as a row number.
    // With no action list up the result is empty.
    QStringList shownTitles() const
    {
        QStringList titles;
        AttachmentPopUp *shown = actionList();
        for (int r = 0; shown && r < shown->tableView()->numberOfRows(0); ++r)
            if (auto *cell = qobject_cast<platform::TableViewCell *>(shown->tableView()->cellForRow({0, r})))
                titles << cell->textLabel()->text();
        return titles;
    }

    bool choose(const QString &title)
    {
        // indexOf gives -1 for a title that is not listed, and then nothing is clicked. With
        // Share, Notify me, Cancel request and Resolve this issue shown, "Notify me" gives row 1.
        const int row = int(shownTitles().indexOf(title));
        return row >= 0 && UiDriver::click(actionList()->tableView()->cellForRow({0, row}));
    }

    // A running total for the whole test, so callers compare it with a count taken beforehand.
    size_t modelCalls() const { return site.requestsTo(kRequestActionsModels).size(); }

    std::unique_ptr<platform::Application> application;
    std::unique_ptr<platform::Window> window;
    // Points at the controller inside the window's navigation stack and is not owned here; do not
    // use it after window is reset.
    Requests *list = nullptr;
    // One entry for each call of the observer, holding the switch value it was given.
    QList<bool> resyncs;
};

TEST_F(RequestActionsTest, MoreAsksTheSiteForTheRequestsActionsAndListsThemInASheet)
{
    const size_t before = modelCalls();
    ASSERT_TRUE(tapMore());
    ASSERT_TRUE(UiDriver::waitUntil([this] { return actionList() != nullptr; }, 10000));
    const auto calls = site.requestsTo(kRequestActionsModels);
    ASSERT_EQ(calls.size(), before + 1);
    // ordered_json keeps keys in the order they were written and compares that order too, so the
    // body must match in sequence as well as in content. Whitespace does not count.
    EXPECT_EQ(nlohmann::ordered_json::parse(calls.back().body),
              nlohmann::ordered_json::parse(R"({"models":["reqDetails"],"options":{"portalId":"1","portal":{"id":"1"},)"
                                            R"("reqDetails":{"key":"DESK-1"},"portalWebFragments":{"portalPage":"VIEW_REQUEST"}}})"));
    EXPECT_EQ(sheet()->message(), requestActionsText("selectOption"));
    EXPECT_EQ(shownTitles(), (QStringList{QStringLiteral("Share"), QStringLiteral("Notify me"),
                                          QStringLiteral("Cancel request"), QStringLiteral("Resolve this issue")}));
    // The sheet is closed through its own cancel action, and the count below shows that this sends
    // no further models call.
    EXPECT_TRUE(sheet()->triggerAction(requestActionsText("cancel")));
    EXPECT_TRUE(UiDriver::waitUntil([this] { return sheet() == nullptr; }));
    EXPECT_EQ(modelCalls(), before + 1) << "cancel does nothing more";
}

TEST_F(RequestActionsTest, TheKeyboardOpensTheRowsActionsAndChoosesOne)
{
    auto *row = qobject_cast<RequestsCells *>(list->tableView->cellForRow({0, 0}));
    ASSERT_TRUE(row);
    row->setFocus(Qt::TabFocusReason);
    QTest::keyClick(row, Qt::Key_Menu);
    // The Menu key has to open the row and also move the focus onto an action view; without that
    // focus the Return key below would have no target.
    ASSERT_TRUE(UiDriver::waitUntil([] { return qobject_cast<ActionItemView *>(QApplication::focusWidget()); }));
    auto *more = qobject_cast<ActionItemView *>(QApplication::focusWidget());
    EXPECT_EQ(more->accessibleName(), requestActionsText("more"));
    QTest::keyClick(more, Qt::Key_Return);
    ASSERT_TRUE(UiDriver::waitUntil([this] { return actionList() != nullptr; }, 10000));
    QWidget *first = actionList()->tableView()->cellForRow({0, 0});
    ASSERT_TRUE(first);
    // Focus is put on the first row by hand so that one Tab has a known starting point and lands
    // on the second.
    first->setFocus(Qt::TabFocusReason);
    QTest::keyClick(first, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(UiDriver::waitUntil([this] { return site.requestsTo(kSubscription).size() == 1; }, 10000))
        << "the second row, \"Notify me\", chosen without the mouse";
}

// Follows one subscription through both directions: PUT turns it on, the next "more" reads the
// changed label from a new answer, and DELETE turns it off.
TEST_F(RequestActionsTest, SubscribingIsKeptBySiteSoMoreThenOffersToUnsubscribe)
{
    ASSERT_TRUE(tapMore());
    ASSERT_TRUE(UiDriver::waitUntil([this] { return actionList() != nullptr; }, 10000));
    ASSERT_TRUE(choose(QStringLiteral("Notify me")));
    ASSERT_TRUE(UiDriver::waitUntil([this] { return site.requestsTo(kSubscription).size() == 1; }, 10000));
    EXPECT_EQ(site.requestsTo(kSubscription).back().method, "PUT");
    // The recorded call proves only that the site received the PUT. The indicator stopping shows
    // that the list is done with it, and only then does the absence of an alert mean anything.
    ASSERT_TRUE(UiDriver::waitUntil([this] { return !list->activityIndicatorView->isAnimating(); }));
    EXPECT_EQ(sheet(), nullptr) << "a change that worked shows nothing";

    ASSERT_TRUE(tapMore());
    ASSERT_TRUE(UiDriver::waitUntil([this] { return actionList() != nullptr; }, 10000));
    ASSERT_TRUE(shownTitles().contains(QStringLiteral("Don't notify me"))) << shownTitles().join(u',').toStdString();
    ASSERT_TRUE(choose(QStringLiteral("Don't notify me")));
    ASSERT_TRUE(UiDriver::waitUntil([this] { return site.requestsTo(kSubscription).size() == 2; }, 10000));
    EXPECT_EQ(site.requestsTo(kSubscription).back().method, "DELETE");
}

TEST_F(RequestActionsTest, ARequestWithoutItsIdSendsNoSubscriptionAndSaysSo)
{
    // The scripted issue has a key but no id, and the subscription path ends in that id, so there
    // is no address to send the change to.
    site.script("POST", kRequestActionsModels,
                testsite::Reply::json(R"({"reqDetails":{"issue":{"key":"DESK-1"},"actionSections":[{"key":)"
                                      R"("com.atlassian.servicedesk:customer-request-actions","items":[{"key":)"
                                      R"("com.atlassian.servicedesk:cr-subscribe-notification","label":"Notify me"}]}]}})"),
                1);
    ASSERT_TRUE(tapMore());
    ASSERT_TRUE(UiDriver::waitUntil([this] { return actionList() != nullptr; }, 10000));
    ASSERT_TRUE(choose(QStringLiteral("Notify me")));
    // The action list was itself a sheet, so waiting for sheet() alone would succeed too early;
    // the wait is for an alert that is not the action list.
    ASSERT_TRUE(UiDriver::waitUntil([this] { return sheet() && !actionList(); }));
    EXPECT_EQ(sheet()->alertTitle(), requestActionsText("unableToConnect"));
    size_t subscriptions = 0;
    // All recorded calls are searched by the start of their path, because a call made with an
    // empty or wrong id would not be found under kSubscription. rfind from position 0 matches only
    // at the beginning.
    for (const auto &r : site.requests())
        subscriptions += r.path.rfind("/rest/servicedesk/1/customer/notification/subscription", 0) == 0 ? 1 : 0;
    EXPECT_EQ(subscriptions, 0u);
}

TEST_F(RequestActionsTest, ATransitionOpensItsCommentScreenAtOnceAfterOneResync)
{
    ASSERT_TRUE(tapMore());
    ASSERT_TRUE(UiDriver::waitUntil([this] { return actionList() != nullptr; }, 10000));
    ASSERT_TRUE(choose(QStringLiteral("Resolve this issue")));
    platform::NavigationController *navigation = list->navigationController();
    // The comment screen is pushed on the list's own navigation controller, so it is found as that
    // controller's top screen.
    ASSERT_TRUE(UiDriver::waitUntil([navigation] { return qobject_cast<Comment *>(navigation->topViewController()); }));
    auto *comment = qobject_cast<Comment *>(navigation->topViewController());
    // issueId carries the request's key here, not its numeric id.
    EXPECT_EQ(comment->issueId, QStringLiteral("DESK-1"));
    // Checked before it is dereferenced below; the id "21" has to come through from the chosen
    // action.
    ASSERT_TRUE(comment->transitionName);
    EXPECT_EQ(comment->transitionName->id, QStringLiteral("21"));
    EXPECT_EQ(comment->navigationItem()->title(), QStringLiteral("Resolve this issue"));
    EXPECT_EQ(resyncs, QList<bool>{false}) << "one re-sync with the stored switch, not waited for";
}

TEST_F(RequestActionsTest, ShareOpensThePeoplePicker)
{
    ASSERT_TRUE(tapMore());
    ASSERT_TRUE(UiDriver::waitUntil([this] { return actionList() != nullptr; }, 10000));
    ASSERT_TRUE(choose(QStringLiteral("Share")));
    // The action list may still be on top just after the click, so the type of the content tells
    // when the people picker has taken its place.
    ASSERT_TRUE(UiDriver::waitUntil(
        [this] { return sheet() && qobject_cast<SharedWithActionSheet *>(sheet()->contentViewController()); }, 10000));
}

TEST_F(RequestActionsTest, WhatTheLoadGetsBackDecidesWhatIsShown)
{
    // Expected outcome of one load: the action list, a plain alert, or neither of them.
    struct Case {
        const char *name;
        testsite::Reply reply;
        bool sheetShown;
        bool alertShown;
    };
    // An object without actions is a valid answer with nothing to offer, so it stays silent, while
    // a 500 raises an alert.
    const std::vector<Case> cases = {
        {"empty reply", testsite::Reply::json("{}"), false, false},
        {"site failure", testsite::Reply::json(R"({"errorMessage":"Broken"})", 500), false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = modelCalls();
        site.script("POST", kRequestActionsModels, c.reply, 1);
        ASSERT_TRUE(tapMore());
        // The count alone is reached while the answer is still on its way, and the indicator alone
        // is also still before the load starts. Together they mark a finished load.
        ASSERT_TRUE(UiDriver::waitUntil([&] { return modelCalls() == before + 1 && !list->activityIndicatorView->isAnimating(); },
                                        10000));
        // One of the cases expects nothing to appear, which cannot be waited for, so a late sheet
        // or alert gets a short time to show up.
        QTest::qWait(50);
        EXPECT_EQ(actionList() != nullptr, c.sheetShown);
        EXPECT_EQ(sheet() != nullptr && !actionList(), c.alertShown);
        // An alert is dismissed through its first action so that the next case starts with none on
        // top; after the empty reply there is nothing to close.
        if (sheet())
            sheet()->triggerAction(sheet()->actions().first());
        ASSERT_TRUE(UiDriver::waitUntil([this] { return sheet() == nullptr; }));
    }
}

// The actions of one request of the list, as the site lists them on its models answer.
std::string actionsOf(const std::string &key, int id, const std::string &transition, const std::string &transitionId)
{
    // The id is written as a JSON number and the transition id as a string. For DESK-2, 10011,
    // "Reopen" and "31" the second item has the key sd-transition-31 and the transitionId "31".
    // Arguments are pasted in unescaped, so they must not contain quotes or backslashes.
    return R"({"reqDetails":{"issue":{"key":")" + key + R"(","id":)" + std::to_string(id)
           + R"(},"actionSections":[{"key":"com.atlassian.servicedesk:customer-request-actions","items":[)"
           + R"({"key":"com.atlassian.servicedesk:cr-subscribe-notification","label":"Notify me"},)"
           + R"({"key":"sd-transition-)" + transitionId + R"(","label":")" + transition
           + R"(","styleClass":"js-trigger-customer-transition","params":{"transitionId":")" + transitionId
           + R"("}}]}]}})";
}

// "more" on one row, then on another before the first answer is in: whichever answer comes
// first, the sheet is the second row's alone, and its transition goes to that request.
TEST_F(RequestActionsTest, TheSheetOfOverlappingLoadsIsTheLastRowsAloneInEitherOrderOfAnswers)
{
    ASSERT_GE(list->requestArrayDataHolder.size(), 2);
    ASSERT_EQ(list->requestArrayDataHolder.at(1).issueKey, QStringLiteral("DESK-2"));
    // How late each request's actions come, by its key.
    auto firstDelay = std::make_shared<std::atomic<int>>(0);
    // The delays are shared and atomic because the route handler keeps its own copies and reads
    // them whenever a call arrives, while the loop below changes them between cases.
    auto secondDelay = std::make_shared<std::atomic<int>>(0);
    site.route("POST", kRequestActionsModels, [firstDelay, secondDelay](const testsite::RecordedRequest &request) {
        // With exceptions turned off, a body that does not parse gives a discarded value. That is
        // no object, so the key stays empty and the DESK-2 answer is sent.
        const nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
        const std::string key = body.is_object() ? body["options"]["reqDetails"].value("key", "") : "";
        if (key == "DESK-1")
            return testsite::Reply::json(actionsOf("DESK-1", 10010, "Resolve this issue", "21")).withDelay(*firstDelay);
        return testsite::Reply::json(actionsOf("DESK-2", 10011, "Reopen", "31")).withDelay(*secondDelay);
    });
    struct Case {
        const char *order;
        int first;
        int second;
    };
    // With 500 and 0 ms the first row's answer arrives when the second row's is already in; with
    // 150 and 450 ms it arrives while the second is still awaited. A stale answer could replace
    // the right sheet in one case and open a wrong one in the other.
    for (const Case c : {Case{"the first row's answer comes last", 500, 0}, Case{"the first row's answer comes first", 150, 450}}) {
        SCOPED_TRACE(c.order);
        *firstDelay = c.first;
        *secondDelay = c.second;
        const size_t before = modelCalls();
        ASSERT_TRUE(tapMore(0));
        ASSERT_TRUE(tapMore(1));
        // Two calls must have gone out, which shows that the second tap does start its own load
        // while the first one is pending.
        ASSERT_TRUE(UiDriver::waitUntil([&] { return modelCalls() == before + 2 && actionList() != nullptr; }, 10000));
        // Both answers are in and handled by now.
        QTest::qWait(std::max(c.first, c.second) + 250);
        // These are DESK-2's labels; the answer for DESK-1 would have put "Resolve this issue" in
        // the second place.
        EXPECT_EQ(shownTitles(), (QStringList{QStringLiteral("Notify me"), QStringLiteral("Reopen")}));
        EXPECT_FALSE(list->activityIndicatorView->isAnimating());
        ASSERT_TRUE(choose(QStringLiteral("Reopen")));
        platform::NavigationController *navigation = list->navigationController();
        ASSERT_TRUE(UiDriver::waitUntil([navigation] { return qobject_cast<Comment *>(navigation->topViewController()); }));
        auto *comment = qobject_cast<Comment *>(navigation->topViewController());
        EXPECT_EQ(comment->issueId, QStringLiteral("DESK-2"));
        ASSERT_TRUE(comment->transitionName);
        EXPECT_EQ(comment->transitionName->id, QStringLiteral("31"));
        EXPECT_EQ(sheet(), nullptr) << "no sheet of the other row is left behind";
        // Back to the list, since the next case swipes its rows again.
        navigation->popViewController(false);
        ASSERT_TRUE(UiDriver::waitUntil([&] { return navigation->topViewController() == list; }));
    }
}

// A subscription the site refuses is said as the site explains it, or by its status.
TEST_F(RequestActionsTest, ASubscriptionTheSiteRefusesIsSaid)
{
    struct Case {
        const char *what;
        testsite::Reply reply;
        QString title;
        QString message;
    };
    // A reason in the body becomes the message under the general error title. Without a body the
    // status picks the title and the message stays empty: 500 and 404 give different titles.
    const std::vector<Case> cases = {
        {"refused with a reason", testsite::Reply::json(R"({"errorMessage":"Notifications are off for this project"})", 500),
         requestActionsText("error"), QStringLiteral("Notifications are off for this project")},
        {"refused without a body", testsite::Reply::empty(500), requestActionsText("internalServerError"), QString()},
        {"the request is gone", testsite::Reply::empty(404), requestActionsText("customerRequestsError"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Only the PUT is scripted, so the actions still load normally. A refused PUT leaves the
        // request unsubscribed, which is why each case can choose "Notify me" again.
        site.script("PUT", kSubscription, c.reply, 1);
        const size_t before = site.requestsTo(kSubscription).size();
        ASSERT_TRUE(tapMore());
        ASSERT_TRUE(UiDriver::waitUntil([this] { return actionList() != nullptr; }, 10000));
        ASSERT_TRUE(choose(QStringLiteral("Notify me")));
        // Waits for the alert that follows the action list, not for the list itself, which also
        // counts as a sheet.
        ASSERT_TRUE(UiDriver::waitUntil([this] { return sheet() && !actionList(); }, 10000));
        EXPECT_EQ(site.requestsTo(kSubscription).size(), before + 1);
        EXPECT_EQ(sheet()->alertTitle(), c.title);
        EXPECT_EQ(sheet()->message(), c.message);
        EXPECT_FALSE(list->activityIndicatorView->isAnimating());
        // Closes the alert so that the next case does not take it for its own.
        ASSERT_TRUE(sheet()->triggerAction(sheet()->actions().first()));
        ASSERT_TRUE(UiDriver::waitUntil([this] { return sheet() == nullptr; }));
    }
}

} // namespace
