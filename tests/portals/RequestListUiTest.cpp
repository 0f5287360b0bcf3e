#include "PortalsScreenTest.h"

#include "form/screen/CreateFields.h"
#include "app/PlaceholderScreen.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/StackView.h"
#include "portals/AnnouncementView.h"
#include "portals/AnnouncementViewController.h"
#include "portals/RequestList.h"
#include "portals/RequestListCell.h"
#include "portals/RequestTypesNavigationController.h"
#include "ui/CustomImageView.h"
#include "ui/ReadMoreTextView.h"

#include <QApplication>
#include <QJsonDocument>

using testsite::Reply;

namespace {

const char *kRequestListModelsPath = "/rest/servicedesk/1/customer/models";
const char *kItemPath = "/rest/refinedtheme-jsd/latest/client/item/1";
const char *kRequestListAvatarPath = "/servicedesk/customershim/secure/viewavatar";

// A models answer of portal 1 with the given groups, request types and order.
std::string portalAnswer(const std::string &groups, const std::string &types, const std::string &order = "{}",
                         const std::string &extra = "")
{
    return R"({"portal":{"id":1,"serviceDeskId":4,"reqGroups":)" + groups + R"(,"reqTypes":)" + types
           + R"(,"orderMapping":)" + order + extra + "}}";
}

const std::string kHardware = R"([{"id":10,"name":"Hardware"}])";
const std::string kOneTwoThree =
    R"([{"id":"1","name":"One","icon":1,"groups":[10]},{"id":"2","name":"Two","icon":2,"groups":[10]},)"
    R"({"id":"3","name":"Three","icon":3,"groups":[10]}])";

} // namespace

// A portal's request types, on a phone-sized window, against the fake site with a live
// session.
class RequestListUiTest : public PortalsScreenTest {
protected:
    void openList(const QString &portalId = QStringLiteral("1"), bool waitForLoad = true)
    {
        auto *stack = new RequestTypesNavigationController;
        list = stack->requestList();
        ASSERT_NE(list, nullptr);
        list->portalId = portalId;
        list->setTitle(QStringLiteral("IT SUPPORT"));
        QObject::connect(list, &RequestList::loadFinished, &context, [this] { ++listLoads; });
        nav = stack;
        window->setRootViewController(stack);
        window->makeKeyAndVisible();
        if (waitForLoad) {
            ASSERT_TRUE(waitForListLoads(1));
        }
    }

    // Signed in, the list of a group whose first row has an introduction of more than
    // three lines.
    void openListWithALongIntroduction()
    {
        signIn();
        const std::string intro = "<p>" + std::string(40, 'x')
                                  + " Borrow a laptop for a trip or while yours is repaired. Loan laptops come with "
                                    "the standard software and go back within two weeks.</p>";
        site.script("POST", kRequestListModelsPath,
                    Reply::json(portalAnswer(kHardware, R"([{"id":"1","name":"Loan laptop","introHtml":")" + intro
                                                            + R"(","groups":[10]},{"id":"2","name":"Other","groups":[10]}])")));
        openList();
    }

    bool waitForListLoads(int count)
    {
        return QTest::qWaitFor([&] { return listLoads >= count; }, 10000);
    }

    // Rows of each section as the table shows them, top to bottom.
    QList<QStringList> shownSections() const
    {
        QList<QStringList> sections;
        platform::TableView *table = list->tableView;
        for (int section = 0; section < table->numberOfSections(); ++section) {
            QStringList names;
            for (int row = 0; row < table->numberOfRows(section); ++row)
                names.append(cell(section, row) ? cell(section, row)->labelTitleRequestList->text()
                                                : QStringLiteral("<no cell>"));
            sections.append(names);
        }
        return sections;
    }

    RequestListCell *cell(int section, int row) const
    {
        list->tableView->scrollToRow({section, row}, platform::TableView::ScrollPosition::None);
        return qobject_cast<RequestListCell *>(list->tableView->cellForRow({section, row}));
    }

    int avatarRequests() const { return int(site.requestsTo(kRequestListAvatarPath).size()); }

    platform::NavigationController *nav = nullptr;
    RequestList *list = nullptr;
    int listLoads = 0;
};

TEST_F(RequestListUiTest, AsksForThePortalModelsAndTheThemingItemTogether)
{
    signIn();
    openList();
    const auto models = site.requestsTo(kRequestListModelsPath);
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(models[0].body)),
              QJsonDocument::fromJson(R"({"models":["portal"],"options":{"portalId":"1","portal":)"
                                      R"({"id":"1","expand":["reqTypes","reqGroups","orderMapping"]}}})"));
    EXPECT_EQ(models[0].header("Cookie").find(session) != std::string::npos, true) << "sent with the session";
    const auto items = site.requestsTo(kItemPath);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].method, "GET");
    EXPECT_EQ(items[0].target, "/rest/refinedtheme-jsd/latest/client/item/1?itemType=JSD&loadStructures=true");
}

TEST_F(RequestListUiTest, ListsAGroupInThePortalsOrderAndATapOpensItsCreateForm)
{
    signIn();
    site.script("POST", kRequestListModelsPath, Reply::json(portalAnswer(kHardware, kOneTwoThree, R"({"10":[3,1]})")));
    openList();
    EXPECT_EQ(list->sectionGroupName, QStringList{QStringLiteral("Hardware")});
    EXPECT_EQ(shownSections(), (QList<QStringList>{{QStringLiteral("Three"), QStringLiteral("One")}}))
        << "request type 2 is in no order entry";
    EXPECT_NE(UiDriver::findByText(window.get(), QStringLiteral("Hardware")), nullptr) << "the group's header";

    ASSERT_TRUE(UiDriver::click(cell(0, 0)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<CreateFields *>(nav->topViewController()); }));
    auto *create = qobject_cast<CreateFields *>(nav->topViewController());
    EXPECT_EQ(create->property("portalId").toString(), QStringLiteral("1"));
    EXPECT_EQ(create->property("serviceDeskId").toString(), QStringLiteral("4"));
    EXPECT_EQ(create->property("requestTypeId").toString(), QStringLiteral("3"));
    EXPECT_EQ(create->title(), QStringLiteral("Three"));
}

TEST_F(RequestListUiTest, ARowWithoutAnIdOpensNothingAndAMissingDeskIdIsZero)
{
    signIn();
    site.script("POST", kRequestListModelsPath,
                Reply::json(R"({"portal":{"reqGroups":[{"id":10,"name":"Hardware"}],)"
                            R"("reqTypes":[{"name":"Nameless id","groups":[10]},{"id":"7","name":"Seven","groups":[10]}]}})"));
    openList();
    EXPECT_EQ(list->serviceDeskId, QStringLiteral("0"));
    ASSERT_TRUE(UiDriver::click(cell(0, 0)));
    QTest::qWait(50);
    EXPECT_EQ(nav->topViewController(), list);
    ASSERT_TRUE(UiDriver::click(cell(0, 1)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<CreateFields *>(nav->topViewController()); }));
    EXPECT_EQ(nav->topViewController()->property("serviceDeskId").toString(), QStringLiteral("0"));
}

TEST_F(RequestListUiTest, RowsShowTheirIconNameAndIntroduction)
{
    signIn();
    const QString iconUrl = serverUrl() + QStringLiteral("/secure/useravatar?avatarId=77");
    site.script("POST", kRequestListModelsPath,
                Reply::json(portalAnswer(
                    kHardware, R"([{"id":"1","name":"By avatar","icon":10500,"introHtml":"<p>Broken <b>screen</b></p>","groups":[10]},)"
                               R"({"id":"2","name":"By address","iconUrl":")" + iconUrl.toStdString() + R"(","icon":1,"groups":[10]},)"
                               R"({"id":"3","name":"Plain","groups":[10]}])")));
    openList();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cell(0, 0)->imageViewRequestList->image().isNull(); }));
    const auto avatars = site.requestsTo(kRequestListAvatarPath);
    ASSERT_EQ(avatars.size(), 1u);
    EXPECT_EQ(avatars[0].target,
              "/servicedesk/customershim/secure/viewavatar?avatarType=SD_REQTYPE&size=xxxlarge&format=png&avatarId=10500");
    EXPECT_EQ(cell(0, 0)->textViewDescriptionRequestList->text(), QStringLiteral("Broken screen"));
    EXPECT_TRUE(cell(0, 0)->textViewContainer->isVisible());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !cell(0, 1)->imageViewRequestList->image().isNull(); }));
    EXPECT_EQ(site.requestsTo("/secure/useravatar").size(), 1u) << "the address wins over the avatar id";
    EXPECT_FALSE(cell(0, 1)->textViewContainer->isVisible()) << "no introduction, no description area";
    EXPECT_EQ(cell(0, 2)->imageViewRequestList->placeholderImageName(), QStringLiteral("defaultProject"));
}

TEST_F(RequestListUiTest, ARequestTypeIconIsFetchedOnceAndThenServedFromTheCache)
{
    signIn();
    site.script("POST", kRequestListModelsPath,
                Reply::json(portalAnswer(kHardware, R"([{"id":"1","name":"One","icon":10500,"groups":[10]}])")));
    openList();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cell(0, 0)->imageViewRequestList->image().isNull(); }));
    EXPECT_EQ(avatarRequests(), 1);

    list->refreshController->pull();
    ASSERT_TRUE(waitForListLoads(2));
    QTest::qWait(100);
    EXPECT_FALSE(cell(0, 0)->imageViewRequestList->image().isNull());
    EXPECT_EQ(avatarRequests(), 1) << "the reloaded row takes the picture from the cache";
}

TEST_F(RequestListUiTest, OfTwoOverlappingLoadsTheNewerOnesRowsStay)
{
    signIn();
    // The first load's answer is slow; the pull's comes back before it.
    site.script("POST", kRequestListModelsPath,
                Reply::json(portalAnswer(R"([{"id":10,"name":"Old"}])", R"([{"id":"1","name":"Stale","groups":[10]}])"))
                    .withDelay(600),
                1);
    site.script("POST", kRequestListModelsPath,
                Reply::json(portalAnswer(R"([{"id":11,"name":"New"}])", R"([{"id":"2","name":"Fresh","groups":[11]}])")),
                1);
    openList(QStringLiteral("1"), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.requestsTo(kRequestListModelsPath).size() == 1; }));
    list->refreshController->pull();
    QTest::qWait(50);
    EXPECT_EQ(site.requestsTo(kRequestListModelsPath).size(), 1u) << "a pull during the first load asks nothing more";
    EXPECT_FALSE(list->refreshController->isRefreshing());
    // A reload that does not wait for the first load overlaps it.
    list->loadRequestTypes(false);
    ASSERT_TRUE(waitForListLoads(1));
    EXPECT_EQ(list->sectionGroupName, QStringList{QStringLiteral("New")});
    ASSERT_TRUE(waitForListLoads(2));
    EXPECT_EQ(list->sectionGroupName, QStringList{QStringLiteral("New")});
    EXPECT_EQ(shownSections(), (QList<QStringList>{{QStringLiteral("Fresh")}}));
    EXPECT_FALSE(list->activityIndicatorView->isAnimating()) << "the slow load still ends its indicator";
}

TEST_F(RequestListUiTest, APortalThatLostItsGroupsShowsTheNoRequestTypesPage)
{
    signIn();
    site.script("POST", kRequestListModelsPath, Reply::json(portalAnswer(kHardware, kOneTwoThree)), 1);
    site.script("POST", kRequestListModelsPath, Reply::json(portalAnswer("[]", kOneTwoThree)), 1);
    openList();
    ASSERT_EQ(shownSections().size(), 1);
    list->refreshController->pull();
    ASSERT_TRUE(waitForListLoads(2));
    EXPECT_TRUE(list->requestListArrayDataHolder.isEmpty());
    EXPECT_EQ(list->tableView->numberOfSections(), 0);
    EXPECT_NE(UiDriver::findByText(window.get(), text("noRequestTypes")), nullptr)
        << UiDriver::visibleTexts(window.get()).join(u'|').toStdString();
}

TEST_F(RequestListUiTest, AFailedModelsRequestShowsAPageWhoseRetryLoadsAgain)
{
    signIn();
    site.script("POST", kRequestListModelsPath, Reply::empty(500), 1);
    openList();
    platform::EmptyStatePage *page = platform::EmptyStatePage::of(list->tableView);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->isVisible(); }));
    EXPECT_EQ(alert(), nullptr);
    EXPECT_TRUE(UiDriver::clickText(window.get(), text("tapAgain")))
        << UiDriver::visibleTexts(window.get()).join(u'|').toStdString();
    ASSERT_TRUE(waitForListLoads(2));
    EXPECT_EQ(site.requestsTo(kRequestListModelsPath).size(), 2u);
    EXPECT_FALSE(list->requestListArrayDataHolder.isEmpty()) << "the sample portal's request types";
}

TEST_F(RequestListUiTest, TappingAHeaderShowsTheWholeGroupName)
{
    signIn();
    const std::string longName = "Hardware, peripherals, phones and everything else you plug in";
    site.script("POST", kRequestListModelsPath,
                Reply::json(portalAnswer(R"([{"id":10,"name":")" + longName + R"("}])", kOneTwoThree)));
    openList();
    QWidget *header = UiDriver::findByName(window.get(), QStringLiteral("sectionHeader"));
    ASSERT_NE(header, nullptr);
    ASSERT_TRUE(UiDriver::click(header));
    ASSERT_TRUE(QTest::qWaitFor([&] { return alert() != nullptr; }));
    EXPECT_EQ(alert()->message(), QString::fromStdString(longName));
    EXPECT_EQ(alert()->alertTitle(), QString());
    alert()->triggerAction(alert()->actions().first());
    ASSERT_TRUE(QTest::qWaitFor([&] { return alert() == nullptr; }));

    list->showGroupName(3);
    list->showGroupName(-1);
    QTest::qWait(50);
    EXPECT_EQ(alert(), nullptr) << "a section that is not there names nothing";
}

TEST_F(RequestListUiTest, AnnouncementsComeFromTheThemingBannersOrElseThePortal)
{
    signIn();
    struct Case {
        const char *what;
        Reply theme;
        std::string portalExtra;
        QStringList descriptions;
        bool button;
    };
    const std::string portalOwn =
        R"(,"announcement":{"headerWiki":"Maintenance","messageWiki":"<p>Saturday night</p>"})";
    const QList<Case> cases = {
        {"published banners in order, a text 'true' and an unpublished one skipped",
         Reply::json(R"({"announcementBanners":[{"id":1,"published":true,"type":"warning","content":"First","closeable":true},)"
                     R"({"id":2,"published":"true","content":"Text flag"},{"id":3,"published":false,"content":"Draft"},)"
                     R"({"id":4,"published":true,"content":"Second"}]})"),
         portalOwn, {QStringLiteral("First"), QStringLiteral("Second")}, true},
        {"an empty banner list hides the portal's own", Reply::json(R"({"announcementBanners":[]})"), portalOwn, {}, false},
        {"no theming add-on: the portal's announcement", Reply::json(R"({"message":"none"})", 404), portalOwn,
         {QStringLiteral("Saturday night")}, true},
        {"the portal's second object", Reply::json(R"({"message":"none"})", 404),
         R"(,"portalAnnouncement":{"defaultLanguageHeader":"Hello","userLanguageMessageWiki":"World"})",
         {QStringLiteral("World")}, true},
        {"keys with empty texts: a record without texts and no button", Reply::json(R"({"message":"none"})", 404),
         R"(,"announcement":{"headerWiki":"","messageWiki":""})", {QString()}, false},
    };
    int loadsSoFar = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        site.clearScripts();
        site.script("GET", kItemPath, c.theme);
        site.script("POST", kRequestListModelsPath, Reply::json(portalAnswer(kHardware, kOneTwoThree, "{}", c.portalExtra)));
        if (!list) {
            openList();
        } else {
            list->refreshController->pull();
            ASSERT_TRUE(waitForListLoads(loadsSoFar + 1));
        }
        loadsSoFar = listLoads;
        QStringList descriptions;
        for (const AnnouncementObject &a : list->announcementArray)
            descriptions.append(a.description ? a.description->string() : QString());
        EXPECT_EQ(descriptions, c.descriptions);
        EXPECT_EQ(list->navigationItem()->rightBarButtonItem() == list->announcementItem, c.button);
    }
}

TEST_F(RequestListUiTest, TheAnnouncementsButtonOpensTheListWithTheRecords)
{
    signIn();
    app->screens().registerScreen(QStringLiteral("announcementViewController"),
                                  [] { return new AnnouncementViewController; });
    site.script("GET", kItemPath,
                Reply::json(R"({"announcementBanners":[{"id":9,"published":true,"type":"warning","content":"Careful","closeable":true}]})"));
    openList();
    ASSERT_EQ(list->navigationItem()->rightBarButtonItem(), list->announcementItem);
    list->announcementItem->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return nav->topViewController() != list; }));
    auto *shown = qobject_cast<AnnouncementViewController *>(nav->topViewController());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->title(), text("announcement"));
    ASSERT_EQ(shown->announcementArray.size(), 1);
    EXPECT_EQ(shown->announcementArray[0].id, 9);
    EXPECT_EQ(shown->announcementArray[0].type, QStringLiteral("warning"));
    EXPECT_EQ(shown->announcementArray[0].closeable, true);
    QStringList bannerTexts;
    for (QWidget *view : shown->stackView->arrangedSubviews())
        if (auto *banner = qobject_cast<AnnouncementView *>(view))
            bannerTexts.append(banner->textViewAlertDesription->text());
    EXPECT_EQ(bannerTexts, QStringList{QStringLiteral("Careful")}) << "the banner is on screen";
}

TEST_F(RequestListUiTest, ThePortalDescriptionShowsThreeLinesUntilReadMore)
{
    signIn();
    openList();
    ReadMoreTextView *description = list->requestDescription;
    ASSERT_TRUE(QTest::qWaitFor([&] { return description->isVisible(); }));
    QTest::qWait(50);
    EXPECT_EQ(description->visibleLineCount(), 3);
    const QRectF more = description->readMoreToggleRect();
    ASSERT_FALSE(more.isNull());
    const int before = description->height();
    ASSERT_TRUE(UiDriver::click(description, more.center().toPoint()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return description->height() > before; }));
    EXPECT_GT(description->visibleLineCount(), 3);
}

TEST_F(RequestListUiTest, WithoutAPortalNothingIsLoaded)
{
    signIn();
    openList(QString(), false);
    QTest::qWait(100);
    EXPECT_TRUE(site.requestsTo(kRequestListModelsPath).empty());
    EXPECT_EQ(list->tableView->numberOfSections(), 0);
}

TEST_F(RequestListUiTest, AnIntroductionOpenedInFullGrowsItsRowAndStaysOpenWhenTheRowComesBack)
{
    openListWithALongIntroduction();
    ReadMoreTextView *description = cell(0, 0)->textViewDescriptionRequestList;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !description->readMoreToggleRect().isNull(); }));
    // The row holds the three lines it shows, whatever width the cut was first made at.
    const auto rowHoldsItsCell = [&] {
        return list->tableView->rectForRow({0, 0}).height() >= cell(0, 0)->heightForWidth(list->tableView->viewport()->width())
               && description->height() == description->intrinsicHeight();
    };
    ASSERT_TRUE(QTest::qWaitFor(rowHoldsItsCell)) << "the row is " << list->tableView->rectForRow({0, 0}).height()
                                                   << " px for a cell of "
                                                   << cell(0, 0)->heightForWidth(list->tableView->viewport()->width());
    const int rowBefore = list->tableView->rectForRow({0, 0}).height();
    ASSERT_TRUE(UiDriver::click(description, description->readMoreToggleRect().center().toPoint()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->tableView->rectForRow({0, 0}).height() > rowBefore; }));
    EXPECT_EQ(list->requestListArrayDataHolder[0][0].collapsed, false);
    EXPECT_EQ(nav->topViewController(), list) << "the toggle is no tap on the row";

    list->tableView->reloadData();
    QTest::qWait(50);
    EXPECT_FALSE(cell(0, 0)->textViewDescriptionRequestList->shouldTrim());

    // Closed again with Read less, the row is as high as its three lines once more, and
    // the introduction stays closed when the row comes back.
    description = cell(0, 0)->textViewDescriptionRequestList;
    ASSERT_FALSE(description->readLessToggleRect().isNull());
    // On its words: here they wrap, and the middle of the box around both lines is neither.
    ASSERT_TRUE(UiDriver::click(description, description->shownToggleLines().first().center().toPoint()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->tableView->rectForRow({0, 0}).height() < rowBefore + 1; }))
        << "the row stays " << list->tableView->rectForRow({0, 0}).height() << " px high for " << rowBefore;
    EXPECT_EQ(list->tableView->rectForRow({0, 0}).height(), rowBefore);
    EXPECT_EQ(list->requestListArrayDataHolder[0][0].collapsed, true);
    list->tableView->reloadData();
    QTest::qWait(50);
    EXPECT_TRUE(cell(0, 0)->textViewDescriptionRequestList->shouldTrim());
    EXPECT_EQ(list->tableView->rectForRow({0, 0}).height(), rowBefore);
}

// The same from the keyboard: Tab from the row reaches the toggle, Space opens the
// introduction and Enter closes it, the focus staying on the toggle while the row grows and
// shrinks under it.
TEST_F(RequestListUiTest, AnIntroductionIsOpenedAndClosedFromTheKeyboardAndItsRowFollows)
{
    openListWithALongIntroduction();
    RequestListCell *row = cell(0, 0);
    ReadMoreTextView *description = row->textViewDescriptionRequestList;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !description->readMoreToggleRect().isNull(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return description->height() == description->intrinsicHeight(); }));
    const int rowBefore = list->tableView->rectForRow({0, 0}).height();
    list->tableView->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(list->tableView->window()));
    row->setFocus(Qt::TabFocusReason);
    const auto press = [](Qt::Key key) {
        if (QWidget *focused = QApplication::focusWidget())
            QTest::keyClick(focused, key);
    };
    press(Qt::Key_Tab);
    const QString more = UiDriver::focusedButtonName();
    EXPECT_FALSE(more.isEmpty()) << "Tab from the row reaches the toggle";
    ASSERT_TRUE(description->isAncestorOf(QApplication::focusWidget()));

    press(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->tableView->rectForRow({0, 0}).height() > rowBefore; }))
        << "Space opens the introduction and its row grows";
    EXPECT_EQ(list->requestListArrayDataHolder[0][0].collapsed, false);
    EXPECT_EQ(nav->topViewController(), list) << "the key is no tap on the row";
    ASSERT_TRUE(QTest::qWaitFor([&] { return description->height() == description->intrinsicHeight(); }));
    EXPECT_TRUE(description->isAncestorOf(QApplication::focusWidget())) << "the focus stays on the toggle";
    EXPECT_NE(UiDriver::focusedButtonName(), more) << "now named for closing";

    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->tableView->rectForRow({0, 0}).height() == rowBefore; }))
        << "Enter closes it and the row is as high as its three lines again";
    EXPECT_EQ(list->requestListArrayDataHolder[0][0].collapsed, true);
    EXPECT_EQ(UiDriver::focusedButtonName(), more);
}

TEST_F(RequestListUiTest, OnAPhoneTheBackButtonClosesTheSlidIn)
{
    signIn();
    auto *home = new PlaceholderScreen(QStringLiteral("home"));
    window->setRootViewController(new platform::NavigationController(home));
    window->makeKeyAndVisible();
    auto *stack = new RequestTypesNavigationController;
    list = stack->requestList();
    list->portalId = QStringLiteral("1");
    stack->setModalPresentationStyle(platform::ViewController::ModalPresentationStyle::SlideIn);
    ASSERT_TRUE(home->present(stack, false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isViewLoaded() && list->navigationItem()->leftBarButtonItem(); }));
    EXPECT_EQ(list->navigationItem()->leftBarButtonItem()->title(), QStringLiteral(" ") + text("back"));
    list->navigationItem()->leftBarButtonItem()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return home->presentedViewController() == nullptr; }));
}
