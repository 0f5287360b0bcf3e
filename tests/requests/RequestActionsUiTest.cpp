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
#include "support/UiDriver.h"
#include "ui/ActionItemView.h"
#include "ui/AttachmentPopUp.h"
#include "ui/SwipeableCellActionsView.h"

#include <QApplication>
#include <QTest>

#include <nlohmann/json.hpp>

namespace {

const char *kModels = "/rest/servicedesk/1/customer/models";
const char *kSubscription = "/rest/servicedesk/1/customer/notification/subscription/10010";

QString text(const char *key) { return Bundle::localized(QString::fromLatin1(key)); }

// The requests tab against the fake site's own requests, DESK-1 first.
class RequestActionsTest : public RestSiteTest {
protected:
    void SetUp() override
    {
        RestSiteTest::SetUp();
        platform::Animations::setEnabled(false);
        Bundle::setLanguage(QStringLiteral("en"));
        platform::Device::setIdiomOverride(platform::Device::Idiom::Phone);
        storeSite(serverUrl());
        application = std::make_unique<platform::Application>();
        RequestsStoryboard::registerScreens(application->screens());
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
        ASSERT_TRUE(UiDriver::waitUntil([this] { return !list->requestArrayDataHolder.isEmpty() && !list->isLoading(); }, 10000));
        ASSERT_EQ(list->requestArrayDataHolder.first().issueKey, QStringLiteral("DESK-1"));
    }

    void TearDown() override
    {
        window.reset();
        application.reset();
        PushRegistrationSync::setObserver({});
        platform::Device::setIdiomOverride(std::nullopt);
        RestSiteTest::TearDown();
    }

    platform::AlertController *sheet() const { return platform::AlertController::topAlert(window.get()); }
    AttachmentPopUp *actionList() const
    {
        return sheet() ? qobject_cast<AttachmentPopUp *>(sheet()->contentViewController()) : nullptr;
    }

    // Swipes the first row open and taps "more", as a user does.
    bool tapMore()
    {
        auto *row = qobject_cast<RequestsCells *>(list->tableView->cellForRow({0, 0}));
        if (!row)
            return false;
        row->showSwipeActions(false);
        if (!UiDriver::waitUntil([row] { return row->state() == SwipeableCellState::swiped; }))
            return false;
        const auto items = row->actionsView()->actionItemViews();
        return !items.isEmpty() && UiDriver::click(items.at(0));
    }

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
        const int row = int(shownTitles().indexOf(title));
        return row >= 0 && UiDriver::click(actionList()->tableView()->cellForRow({0, row}));
    }

    size_t modelCalls() const { return site.requestsTo(kModels).size(); }

    std::unique_ptr<platform::Application> application;
    std::unique_ptr<platform::Window> window;
    Requests *list = nullptr;
    QList<bool> resyncs;
};

TEST_F(RequestActionsTest, MoreAsksTheSiteForTheRequestsActionsAndListsThemInASheet)
{
    const size_t before = modelCalls();
    ASSERT_TRUE(tapMore());
    ASSERT_TRUE(UiDriver::waitUntil([this] { return actionList() != nullptr; }, 10000));
    const auto calls = site.requestsTo(kModels);
    ASSERT_EQ(calls.size(), before + 1);
    EXPECT_EQ(nlohmann::ordered_json::parse(calls.back().body),
              nlohmann::ordered_json::parse(R"({"models":["reqDetails"],"options":{"portalId":"1","portal":{"id":"1"},)"
                                            R"("reqDetails":{"key":"DESK-1"},"portalWebFragments":{"portalPage":"VIEW_REQUEST"}}})"));
    EXPECT_EQ(sheet()->message(), text("selectOption"));
    EXPECT_EQ(shownTitles(), (QStringList{QStringLiteral("Share"), QStringLiteral("Notify me"),
                                          QStringLiteral("Cancel request"), QStringLiteral("Resolve this issue")}));
    EXPECT_TRUE(sheet()->triggerAction(text("cancel")));
    EXPECT_TRUE(UiDriver::waitUntil([this] { return sheet() == nullptr; }));
    EXPECT_EQ(modelCalls(), before + 1) << "cancel does nothing more";
}

TEST_F(RequestActionsTest, TheKeyboardOpensTheRowsActionsAndChoosesOne)
{
    auto *row = qobject_cast<RequestsCells *>(list->tableView->cellForRow({0, 0}));
    ASSERT_TRUE(row);
    row->setFocus(Qt::TabFocusReason);
    QTest::keyClick(row, Qt::Key_Menu);
    ASSERT_TRUE(UiDriver::waitUntil([] { return qobject_cast<ActionItemView *>(QApplication::focusWidget()); }));
    auto *more = qobject_cast<ActionItemView *>(QApplication::focusWidget());
    EXPECT_EQ(more->accessibleName(), text("more"));
    QTest::keyClick(more, Qt::Key_Return);
    ASSERT_TRUE(UiDriver::waitUntil([this] { return actionList() != nullptr; }, 10000));
    QWidget *first = actionList()->tableView()->cellForRow({0, 0});
    ASSERT_TRUE(first);
    first->setFocus(Qt::TabFocusReason);
    QTest::keyClick(first, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(UiDriver::waitUntil([this] { return site.requestsTo(kSubscription).size() == 1; }, 10000))
        << "the second row, \"Notify me\", chosen without the mouse";
}

TEST_F(RequestActionsTest, SubscribingIsKeptBySiteSoMoreThenOffersToUnsubscribe)
{
    ASSERT_TRUE(tapMore());
    ASSERT_TRUE(UiDriver::waitUntil([this] { return actionList() != nullptr; }, 10000));
    ASSERT_TRUE(choose(QStringLiteral("Notify me")));
    ASSERT_TRUE(UiDriver::waitUntil([this] { return site.requestsTo(kSubscription).size() == 1; }, 10000));
    EXPECT_EQ(site.requestsTo(kSubscription).back().method, "PUT");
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
    site.script("POST", kModels,
                testsite::Reply::json(R"({"reqDetails":{"issue":{"key":"DESK-1"},"actionSections":[{"key":)"
                                      R"("com.atlassian.servicedesk:customer-request-actions","items":[{"key":)"
                                      R"("com.atlassian.servicedesk:cr-subscribe-notification","label":"Notify me"}]}]}})"),
                1);
    ASSERT_TRUE(tapMore());
    ASSERT_TRUE(UiDriver::waitUntil([this] { return actionList() != nullptr; }, 10000));
    ASSERT_TRUE(choose(QStringLiteral("Notify me")));
    ASSERT_TRUE(UiDriver::waitUntil([this] { return sheet() && !actionList(); }));
    EXPECT_EQ(sheet()->alertTitle(), text("unableToConnect"));
    size_t subscriptions = 0;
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
    ASSERT_TRUE(UiDriver::waitUntil([navigation] { return qobject_cast<Comment *>(navigation->topViewController()); }));
    auto *comment = qobject_cast<Comment *>(navigation->topViewController());
    EXPECT_EQ(comment->issueId, QStringLiteral("DESK-1"));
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
    ASSERT_TRUE(UiDriver::waitUntil(
        [this] { return sheet() && qobject_cast<SharedWithActionSheet *>(sheet()->contentViewController()); }, 10000));
}

TEST_F(RequestActionsTest, WhatTheLoadGetsBackDecidesWhatIsShown)
{
    struct Case {
        const char *name;
        testsite::Reply reply;
        bool sheetShown;
        bool alertShown;
    };
    const std::vector<Case> cases = {
        {"empty reply", testsite::Reply::json("{}"), false, false},
        {"site failure", testsite::Reply::json(R"({"errorMessage":"Broken"})", 500), false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = modelCalls();
        site.script("POST", kModels, c.reply, 1);
        ASSERT_TRUE(tapMore());
        ASSERT_TRUE(UiDriver::waitUntil([&] { return modelCalls() == before + 1 && !list->activityIndicatorView->isAnimating(); },
                                        10000));
        QTest::qWait(50);
        EXPECT_EQ(actionList() != nullptr, c.sheetShown);
        EXPECT_EQ(sheet() != nullptr && !actionList(), c.alertShown);
        if (sheet())
            sheet()->triggerAction(sheet()->actions().first());
        ASSERT_TRUE(UiDriver::waitUntil([this] { return sheet() == nullptr; }));
    }
}

} // namespace
