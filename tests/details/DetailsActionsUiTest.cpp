#include "DetailsActionsFixture.h"

#include "session/RequestWrites.h"

#include "details/Comment.h"
#include "details/CommentCreateView.h"
#include "details/Details.h"
#include "details/SharedWithActionSheet.h"
#include "form/screen/CreateFields.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/StackView.h"
#include "platform/ui/TableViewCell.h"
#include "session/RequestWrites.h"
#include "ui/AttachmentPopUp.h"
#include "ui/ScrollableSegmentedControl.h"

#include <QAbstractButton>
#include <QDir>
#include <QPointer>

#include <nlohmann/json.hpp>

namespace {

using testsite::Reply;

const std::string kSubscription = "/rest/servicedesk/1/customer/notification/subscription/10010";

TEST_F(DetailsActionsTest, TheSheetListsEditTheScreensOwnItemsAndTheSitesAndEditOpensTheFormHalfASecondLater)
{
    Details *details = load(QStringLiteral("DESK-1"), QStringLiteral("1"));
    AttachmentPopUp *list = openSheet();
    ASSERT_TRUE(list);
    EXPECT_EQ(alert()->message(), text("selectOption"));
    EXPECT_EQ(alert()->alertTitle(), QString());
    EXPECT_EQ(titles(list), (QStringList{text("editRequest"), text("shareLink"), text("addComment"),
                                         QStringLiteral("Share"), QStringLiteral("Notify me"),
                                         QStringLiteral("Cancel request"), QStringLiteral("Resolve this issue")}));
    EXPECT_NE(UiDriver::findByText(alert()->card(), text("selectOption")), nullptr);
    grab(QStringLiteral("actions-sheet-phone"));
    ASSERT_TRUE(UiDriver::clickText(alert()->view(), text("cancel")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return alert() == nullptr; }));

    platform::NavigationController *navigation = details->navigationController();
    ASSERT_TRUE(choose(text("editRequest")));
    services->clock().advance(Details::editPushDelayMs - 1);
    EXPECT_EQ(navigation->topViewController(), details) << "the sheet goes first, the form half a second later";
    services->clock().advance(1);
    auto *editor = qobject_cast<CreateFields *>(navigation->topViewController());
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isEdit);
    EXPECT_EQ(editor->portalId, QStringLiteral("1"));
    EXPECT_EQ(editor->serviceDeskId, QStringLiteral("1"));
    EXPECT_EQ(editor->requestTypeId, QStringLiteral("25"));
    EXPECT_EQ(editor->reporterKey, QStringLiteral("demo"));
    EXPECT_EQ(editor->issueKey, QStringLiteral("DESK-1"));
    EXPECT_EQ(editor->navigationItem()->title(), text("editRequest"));

    // The form shows the request's values; a saved edit is read back on the request's screen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return UiDriver::findByText(editor->view(), QStringLiteral("Laptop does not start"))
                                             && !editor->isLoading(); }, 10000))
        << UiDriver::visibleTexts(editor->view()).join(u'|').toStdString();
    QTest::qWait(50);
    site.clearRequests();
    editor->navigationItem()->rightBarButtonItem()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigation->topViewController() == details; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return detailLoads() == 1 && !details->activityIndicatorView->isAnimating(); },
                                10000));
    EXPECT_EQ(site.requestsTo("/rest/jsdutils/1.0/issue/edit").size(), 1u);
    QTest::qWait(100);
    EXPECT_EQ(detailLoads(), 1u) << "one read of the request after the save";
}

TEST_F(DetailsActionsTest, AScreenClosedBeforeTheHalfSecondOpensNoForm)
{
    QPointer<Details> details = load(QStringLiteral("DESK-1"), QStringLiteral("1"));
    ASSERT_TRUE(choose(text("editRequest")));
    details->navigationController()->dismiss(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return details.isNull(); }, 5000));
    site.clearRequests();
    services->clock().advance(Details::editPushDelayMs);
    QTest::qWait(100);
    EXPECT_TRUE(site.requestsTo(kModels).empty()) << "no edit form loaded";
}

TEST_F(DetailsActionsTest, AddCommentOpensTheBoxAndBackReturnsToTheTabItCameFrom)
{
    Details *details = load(QStringLiteral("DESK-1"), QStringLiteral("1"));
    ASSERT_TRUE(choose(text("addComment")));
    EXPECT_EQ(details->segmentController->selectedSegmentIndex(), 1);
    ASSERT_TRUE(details->viewComment);
    EXPECT_TRUE(details->viewComment->isVisible());
    EXPECT_EQ(details->navigationItem()->title(), text("addComment"));

    ASSERT_TRUE(UiDriver::clickText(window.get(), u' ' + text("back")));
    QTest::qWait(0);
    EXPECT_FALSE(details->viewComment);
    EXPECT_EQ(details->segmentController->selectedSegmentIndex(), 0);
    EXPECT_EQ(details->navigationItem()->title(), QStringLiteral("DESK-1"));
    EXPECT_TRUE(details->detailStackView->isVisible());
    EXPECT_EQ(window->topLayer(), details->navigationController()) << "the first back only closes the box";
}

// One subscription change at a time per request: a second "Notify me" while the first is on
// its way waits in the sheet (a tap on it leaves the sheet open and sends nothing), and every
// screen of the request (the one beside it in another tab) then offers the change that
// follows the site's last answer.
TEST_F(DetailsActionsTest, ASubscriptionGoesOnceAtATimeAndEveryScreenOfTheRequestFollowsTheSitesAnswer)
{
    site.script("POST", kModels,
                Reply::json(detailsWithActions({{{"key", "com.atlassian.servicedesk:cr-subscribe-notification"},
                                                 {"label", "Notify me"}}})));
    Details *other = load(QStringLiteral("DESK-1"), QStringLiteral("1"));
    Details *details = load(QStringLiteral("DESK-1"), QStringLiteral("1"), other->navigationController());
    const auto offered = [](Details *screen) {
        QStringList names;
        for (const DefaultDataHolder &row : screen->modelArray)
            if (row.key.value_or(QString()).contains(QStringLiteral("subscribe-notification")))
                names << row.name.value_or(QString());
        return names;
    };
    const QString notify = offered(details).value(0);
    ASSERT_FALSE(notify.isEmpty());
    site.hold("PUT", kSubscription);
    ASSERT_TRUE(choose(notify));
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.heldAnswers("PUT", kSubscription) == 1; }, 5000));
    EXPECT_EQ(offered(details), QStringList{notify}) << "nothing changes before the answer";
    AttachmentPopUp *list = openSheet();
    ASSERT_TRUE(list);
    QWidget *waiting = list->tableView()->cellForRow({0, int(titles(list).indexOf(notify))});
    ASSERT_TRUE(waiting);
    EXPECT_FALSE(waiting->isEnabled()) << "the row waits for the change on its way";
    // The user's tap, which a waiting row does not take.
    UiDriver::click(waiting);
    QTest::qWait(100);
    EXPECT_TRUE(sheet()) << "a waiting row is not chosen";
    ASSERT_TRUE(alert()->triggerAction(text("cancel")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return sheet() == nullptr; }, 5000));
    site.release("PUT", kSubscription);
    ASSERT_TRUE(QTest::qWaitFor([&] { return RequestWrites::session()->running() == 0; }, 10000));
    EXPECT_EQ(site.requestsTo(kSubscription).size(), 1u) << "one change at a time";
    EXPECT_EQ(offered(details), QStringList{text("dontNotify")});
    EXPECT_EQ(offered(other), QStringList{text("dontNotify")}) << "the other screen of the request heard it";
}

TEST_F(DetailsActionsTest, ItemsGoByTheirKeysAndASubscriptionFlipsEveryEntryOnlyWhenTheSiteTookIt)
{
    // A site item titled like the screen's own comment entry is the site's subscription.
    site.script("POST", kModels,
                Reply::json(detailsWithActions(
                    {{{"key", "com.atlassian.servicedesk:cr-subscribe-notification"}, {"label", "Add comment"}},
                     {{"key", "com.atlassian.servicedesk:cr-subscribe-notification"}, {"label", "Notify me"}}})));
    Details *details = load(QStringLiteral("DESK-1"), QStringLiteral("1"));
    EXPECT_EQ(details->issueId, QStringLiteral("10010"));
    AttachmentPopUp *list = openSheet();
    ASSERT_TRUE(list);
    const QStringList shown = titles(list);
    EXPECT_EQ(shown.count(text("addComment")), 2) << shown.join(u',').toStdString();
    // The site's item comes after the screen's own.
    ASSERT_TRUE(UiDriver::click(list->tableView()->cellForRow({0, int(shown.lastIndexOf(text("addComment")))})));
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.requestsTo(kSubscription).size() == 1u
                                             && !details->activityIndicatorView->isAnimating(); }, 10000));
    EXPECT_EQ(site.requestsTo(kSubscription)[0].method, "PUT");
    EXPECT_FALSE(details->viewComment) << "the site's item is no comment entry";
    QStringList flipped;
    for (const DefaultDataHolder &row : details->modelArray)
        if (row.key == QStringLiteral("com.atlassian.servicedesk:cr-unsubscribe-notification"))
            flipped << row.name.value_or(QString());
    EXPECT_EQ(flipped, (QStringList{text("dontNotify"), text("dontNotify")}));

    // A refused change is said and changes no entry.
    site.script("DELETE", kSubscription, Reply::json(R"({"errorMessage":"Try later"})", 500));
    ASSERT_TRUE(choose(text("dontNotify")));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(site.requestsTo(kSubscription).back().method, "DELETE");
    int stillUnsubscribe = 0;
    for (const DefaultDataHolder &row : details->modelArray)
        stillUnsubscribe += row.key == QStringLiteral("com.atlassian.servicedesk:cr-unsubscribe-notification");
    EXPECT_EQ(stillUnsubscribe, 2);
    ASSERT_TRUE(UiDriver::clickText(alert()->view(), text("ok")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return alert() == nullptr; }));

}

TEST_F(DetailsActionsTest, SharingWithSomeoneReloadsTheRequestAndATransitionOpensItsCommentScreen)
{
    Details *details = load(QStringLiteral("DESK-1"), QStringLiteral("1"));
    ASSERT_TRUE(choose(QStringLiteral("Share")));
    const auto picker = [this] { return alert() ? qobject_cast<SharedWithActionSheet *>(alert()->contentViewController()) : nullptr; };
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker() && !picker()->isSearching() && !picker()->rows().isEmpty(); }, 10000));
    ASSERT_TRUE(UiDriver::click(picker()->tableView()->cellForRow({0, 0})));
    site.clearRequests();
    ASSERT_TRUE(UiDriver::clickText(alert()->view(), text("submit")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return detailLoads() == 1 && !details->activityIndicatorView->isAnimating(); },
                                10000));
    EXPECT_EQ(site.requestsTo("/rest/servicedesk/1/customer/participants/DESK-1/share").size(), 1u);

    platform::NavigationController *navigation = details->navigationController();
    ASSERT_TRUE(choose(QStringLiteral("Cancel request")));
    auto *comment = qobject_cast<Comment *>(navigation->topViewController());
    ASSERT_TRUE(comment);
    EXPECT_EQ(comment->navigationItem()->title(), QStringLiteral("Cancel request"));
    EXPECT_EQ(comment->issueId, QStringLiteral("DESK-1"));
    ASSERT_TRUE(comment->transitionName);
    EXPECT_EQ(comment->transitionName->id, QStringLiteral("11"));
    navigation->popViewController(false);

    // The link item shows the link to share.
    ASSERT_TRUE(choose(text("shareLink")));
    ASSERT_TRUE(waitForAlert());
    EXPECT_EQ(alert()->alertTitle(), text("shareIssue") + QStringLiteral(" DESK-1"));
    EXPECT_EQ(alert()->message(), serverUrl() + QStringLiteral("/servicedesk/customer/portal/1/DESK-1"));
}

} // namespace
