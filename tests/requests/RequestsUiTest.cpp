#include "session/RestSiteTest.h"

#include "details/Comment.h"
#include "details/Details.h"
#include "details/DetailsNavigationController.h"
#include "platform/ui/AccessibilityAudit.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/EmptyStatePage.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SRCopyableLabel.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/SplitViewController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "session/RequestWrite.h"
#include "session/RequestWrites.h"
#include "platform/ui/Window.h"
#include "requests/Requests.h"
#include "requests/RequestsCells.h"
#include "requests/RequestsStoryboard.h"
#include "session/ConfigurationEmptyState.h"
#include "session/ReloginCredentials.h"
#include "site/Bundle.h"
#include "site/ShellRoutes.h"
#include "support/PaintCount.h"
#include "support/UiDriver.h"
#include "ui/ActionItemView.h"
#include "ui/ComponentGrab.h"
#include "ui/CustomImageView.h"
#include "ui/DefaultPopUp.h"
#include "ui/SearchView.h"
#include "ui/RequestFilterPopUp.h"
#include "ui/SwipeableCellActionsView.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

#include <httplib.h>

using platform::IndexPath;

namespace {
const char *kRequestsModels = "/rest/servicedesk/1/customer/models";

// One element of a list answer, "SD-<i>", with the given extra members.
std::string element(int i, const std::string &extra = {})
{
    return R"({"key":"SD-)" + std::to_string(i) + R"(","summary":"Printer )" + std::to_string(i)
           + R"(","reporterDisplayName":"Jane Doe","status":"Waiting for support","portalBaseUrl":"/servicedesk/customer/portal/7")"
           + (extra.empty() ? "" : "," + extra) + "}";
}

std::string elements(int from, int count)
{
    std::string out = "[";
    for (int i = 0; i < count; ++i)
        out += (i ? "," : "") + element(from + i);
    return out + "]";
}

// A models answer whose request list is list, under listKey of filterKey.
testsite::Reply listReply(const std::string &list, int totalPages, int selectedPage,
                          const std::string &listKey = "requests", const std::string &filterKey = "allReqFilter")
{
    return testsite::Reply::json(R"({"user":{"approvalsCount":2},")" + filterKey + R"(":{")" + listKey + R"(":)" + list
                                 + R"(,"totalPages":)" + std::to_string(totalPages) + R"(,"selectedPage":)"
                                 + std::to_string(selectedPage) + "}}");
}
} // namespace

// The requests tab as the user meets it, against the fake site.
class RequestsUiTest : public RestSiteTest {
protected:
    void SetUp() override
    {
        RestSiteTest::SetUp();
        platform::Animations::setEnabled(false);
        storeSite(serverUrl());
        application = std::make_unique<platform::Application>();
        RequestsStoryboard::registerScreens(application->screens());
        ShellRoutes::installDetailsOpener([](const ShellRoutes::DetailsOpening &opening) -> platform::ViewController * {
            auto *navigation = new DetailsNavigationController;
            if (auto *screen = qobject_cast<Details *>(navigation->topViewController())) {
                screen->issueKey = opening.issueKey;
                screen->issueId = opening.issueId;
                screen->portalId = opening.portalId;
                screen->isComment = opening.isComment;
                screen->callback = opening.callback;
            }
            return navigation;
        });
    }

    void TearDown() override
    {
        window.reset();
        application.reset();
        ShellRoutes::installDetailsOpener({});
        platform::Device::setIdiomOverride(std::nullopt);
        RestSiteTest::TearDown();
    }

    void open(bool tablet = false, int width = 390)
    {
        window.reset();
        platform::Device::setIdiomOverride(tablet ? platform::Device::Idiom::Tablet : platform::Device::Idiom::Phone);
        tabs = new platform::TabBarController;
        tabs->setViewControllers({application->screens().instantiate(QStringLiteral("requestsTab")), new platform::ViewController});
        window = std::make_unique<platform::Window>();
        window->resize(width, 760);
        window->setRootViewController(tabs);
        tabs->setSelectedIndex(0);
        window->show();
        split = qobject_cast<platform::SplitViewController *>(tabs->viewControllers().first());
        ASSERT_TRUE(split);
        auto *navigation = qobject_cast<platform::NavigationController *>(split->primaryViewController());
        ASSERT_TRUE(navigation);
        list = qobject_cast<Requests *>(navigation->topViewController());
        ASSERT_TRUE(list);
    }

    testsite::FakeSite &siteInUse() { return cloud ? cloudSite() : site; }
    std::vector<platform::Json> bodies()
    {
        std::vector<platform::Json> out;
        for (const auto &r : siteInUse().requestsTo(kRequestsModels))
            out.push_back(platform::Json::parse(QByteArray::fromStdString(r.body)));
        return out;
    }
    bool waitBodies(size_t n) { return UiDriver::waitUntil([&] { return bodies().size() >= n; }); }
    bool waitIdle()
    {
        return UiDriver::waitUntil([&] {
            QCoreApplication::processEvents();
            return !list->isLoading() && list->finishedLoadMore;
        });
    }
    bool waitRows(int n) { return UiDriver::waitUntil([&] { return list->tableView->numberOfRows(0) == n; }); }
    RequestsCells *cell(int row) const { return qobject_cast<RequestsCells *>(list->tableView->cellForRow(IndexPath{0, row})); }
    QString pageTitle() const
    {
        platform::EmptyStatePage *page = platform::EmptyStatePage::of(list->tableView);
        return page && page->isVisible() ? page->title() : QString();
    }
    static QString titleOf(EmptyStateApp app)
    {
        ConfigurationEmptyState config;
        config.app = app;
        return config.titleLabelString() ? config.titleLabelString()->text : QString();
    }
    int selectedPageAsked(size_t index) { return int(bodies().at(index)["options"]["allReqFilter"]["selectedPage"].intValue()); }
    void scrollToRow(int row)
    {
        platform::TableView *table = list->tableView;
        for (int pass = 0; pass < 3; ++pass) {
            const QRect rect = table->rectForRow(IndexPath{0, row});
            table->setContentOffset(qMax(0, rect.bottom() + 1 - table->viewport()->height()));
            QCoreApplication::processEvents();
        }
    }
    Details *presentedDetails() const
    {
        auto *container = qobject_cast<DetailsNavigationController *>(window->topLayer());
        return container ? qobject_cast<Details *>(container->topViewController()) : nullptr;
    }

    // The menu a filter button opens, once it is on screen.
    platform::AlertController *openMenu(QPushButton *button)
    {
        if (!UiDriver::click(button))
            return nullptr;
        UiDriver::waitUntil([&] { return platform::AlertController::topAlert(window.get()) != nullptr; });
        return platform::AlertController::topAlert(window.get());
    }
    static RequestFilterPopUp *pickListOf(platform::AlertController *menu)
    {
        return menu ? qobject_cast<RequestFilterPopUp *>(menu->contentViewController()) : nullptr;
    }
    static QStringList rowTexts(RequestFilterPopUp *pickList, bool values)
    {
        QStringList out;
        for (const RquestListPickerData &row : pickList->tableValue())
            out << (values ? row.value : row.label).value_or(QStringLiteral("<none>"));
        return out;
    }
    static bool tapRow(RequestFilterPopUp *pickList, int row)
    {
        const bool clicked = UiDriver::click(pickList->tableView()->cellForRow(IndexPath{0, row}));
        QCoreApplication::processEvents();
        return clicked;
    }
    bool closeMenu()
    {
        platform::AlertController *menu = platform::AlertController::topAlert(window.get());
        if (!menu)
            return true;
        menu->triggerAction(Bundle::localizedString(QStringLiteral("cancel")));
        return UiDriver::waitUntil([&] { return platform::AlertController::topAlert(window.get()) == nullptr; });
    }

    bool cloud = false;
    std::unique_ptr<platform::Application> application;
    std::unique_ptr<platform::Window> window;
    platform::TabBarController *tabs = nullptr;
    platform::SplitViewController *split = nullptr;
    Requests *list = nullptr;
};

TEST_F(RequestsUiTest, TheFirstLoadAsksForTheOpenRequestsOfTheKindOfSite)
{
    struct Case {
        const char *what;
        bool cloud;
        bool approvals;
        const char *body;
    };
    const Case cases[] = {
        {"cloud", true, false,
         R"({"models":["user","organisations","allReqFilter","portalsAndRequestTypes"],"options":{"allReqFilter":{"reporter":"","status":"","filter":null,"selectedPage":1,"statuses":["open"],"requestTypeFilters":[]}}})"},
        {"server", false, false,
         R"({"models":["user","organisations","allReqFilter"],"options":{"allReqFilter":{"reporter":"","status":"open","portalId":null,"requestTypeId":null,"filter":null,"selectedPage":1}}})"},
        {"server approvals", false, true,
         R"({"models":["user","organisations","approvalListFilter"],"options":{"approvalListFilter":{"approvalQueryType":null,"filter":null,"portalId":null,"requestTypeId":null,"selectedPage":1},"portalWebFragments":{"portalPage":"APPROVALS"}}})"},
        {"cloud approvals", true, true,
         R"({"models":["user","organisations","approvalListFilter","portalsAndRequestTypes"],"options":{"approvalListFilter":{"approvalQueryType":null,"filter":null,"portalId":null,"requestTypeId":null,"selectedPage":1},"portalWebFragments":{"portalPage":"APPROVALS"}}})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        cloud = c.cloud;
        storeSite(cloud ? cloudUrl() : serverUrl());
        siteInUse().clearRequests();
        open();
        ASSERT_TRUE(waitBodies(1));
        ASSERT_TRUE(waitIdle());
        if (c.approvals) {
            list->isApprovalAvailable = true;
            list->reloadForChoice();
            ASSERT_TRUE(waitBodies(2));
            ASSERT_TRUE(waitIdle());
        }
        EXPECT_EQ(bodies().back(), platform::Json::parse(c.body)) << bodies().back().dump().toStdString();
        // The demo site lists its own open requests.
        EXPECT_GT(list->tableView->numberOfRows(0), 0);
    }
}

// The rows stand on the list's one answer: the people's pictures, asked for once the rows
// are known, come a round trip later and take the place kept for them.
TEST_F(RequestsUiTest, TheRowsArePaintedBeforeTheirPicturesWhoseArrivalMovesNoRow)
{
    const std::string avatars = "/servicedesk/customershim/secure/viewavatar";
    site.hold("GET", avatars);
    PaintCount paints(qApp);
    open();
    ASSERT_TRUE(UiDriver::waitUntil([&] { return site.heldAnswers("GET", avatars) > 0; }, 10000))
        << "the rows ask for their pictures";
    ASSERT_TRUE(UiDriver::waitUntil([&] {
        for (const QObject *painted : paints.take())
            if (qobject_cast<const RequestsCells *>(painted))
                return true;
        return false;
    })) << "a row is painted while its picture is still on its way";
    QCoreApplication::processEvents();
    const QList<QWidget *> rows = list->tableView->visibleCells();
    ASSERT_FALSE(rows.isEmpty());
    std::vector<std::pair<QPointer<QWidget>, QRect>> before;
    for (QWidget *row : rows)
        before.emplace_back(row, QRect(row->mapTo(window.get(), QPoint(0, 0)), row->size()));

    site.release("GET", avatars);
    ASSERT_TRUE(UiDriver::waitUntil([&] { return site.heldAnswers("GET", avatars) == 0; }));
    QTest::qWait(100);
    for (const auto &[row, place] : before) {
        ASSERT_TRUE(row) << "the row was built again";
        EXPECT_EQ(QRect(row->mapTo(window.get(), QPoint(0, 0)), row->size()), place);
    }
}

TEST_F(RequestsUiTest, TypeFiltersOfACloudSiteGoOnePerPortal)
{
    cloud = true;
    storeSite(cloudUrl());
    open();
    ASSERT_TRUE(waitIdle());
    auto type = [](const char *portal, const char *id) {
        RquestListPickerData row;
        row.parentId = QString::fromLatin1(portal);
        row.childId = QString::fromLatin1(id);
        return row;
    };
    list->selectedRequestType = {type("3", "12"), type("5", "20"), type("3", "14")};
    EXPECT_EQ(list->listRequestBody()["options"]["allReqFilter"]["requestTypeFilters"],
              platform::Json::parse(R"([{"portalId":"3","requestTypeInfo":[{"requestTypeId":"12"},{"requestTypeId":"14"}]},)"
                                    R"({"portalId":"5","requestTypeInfo":[{"requestTypeId":"20"}]}])"));
}

TEST_F(RequestsUiTest, PagesFollowTheLastRowUntilTheLastPage)
{
    site.script("POST", kRequestsModels, listReply(elements(0, 10), 3, 1), 1);
    site.script("POST", kRequestsModels, listReply(elements(10, 10), 3, 2), 1);
    site.script("POST", kRequestsModels, listReply(elements(20, 5), 3, 3), 1);
    open();
    ASSERT_TRUE(waitRows(10));
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(list->ifLastPage);
    EXPECT_EQ(list->selectedPage, 2);
    scrollToRow(9);
    ASSERT_TRUE(waitRows(20));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(selectedPageAsked(1), 2);
    scrollToRow(19);
    ASSERT_TRUE(waitRows(25));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(selectedPageAsked(2), 3);
    EXPECT_TRUE(list->ifLastPage);
    scrollToRow(24);
    QTest::qWait(100);
    EXPECT_EQ(bodies().size(), 3u) << "nothing is asked after the last page";
    ASSERT_TRUE(cell(24));
    EXPECT_EQ(cell(24)->labelTitleRequests->text(), QStringLiteral("Printer 24"));

    // A pull to refresh starts again at page 1 and pages again.
    site.clearScripts();
    site.script("POST", kRequestsModels, listReply(elements(0, 10), 2, 1), 1);
    site.script("POST", kRequestsModels, listReply(elements(10, 10), 2, 2), 1);
    list->pulledRefreshControl();
    ASSERT_TRUE(waitRows(10));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(selectedPageAsked(3), 1);
    scrollToRow(9);
    ASSERT_TRUE(waitRows(20));
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(list->ifLastPage) << "2 of 2";
    EXPECT_EQ(list->selectedPage, 1);
}

TEST_F(RequestsUiTest, AFailedOrEmptyNextPageKeepsTheRowsAndPagingRecovers)
{
    site.script("POST", kRequestsModels, listReply(elements(0, 10), 3, 1), 1);
    site.script("POST", kRequestsModels, testsite::Reply::empty(500), 1);
    site.script("POST", kRequestsModels, listReply(elements(10, 10), 3, 2), 1);
    site.script("POST", kRequestsModels, listReply("[]", 3, 3), 1);
    open();
    ASSERT_TRUE(waitRows(10));
    ASSERT_TRUE(waitIdle());
    scrollToRow(9);
    ASSERT_TRUE(UiDriver::waitUntil([&] { return platform::AlertController::topAlert(window.get()) != nullptr; }));
    EXPECT_EQ(platform::AlertController::topAlert(window.get())->alertTitle(),
              Bundle::localizedString(QStringLiteral("internalServerError")));
    EXPECT_EQ(list->tableView->numberOfRows(0), 10) << "the rows stay";
    ASSERT_TRUE(UiDriver::clickText(window.get(), Bundle::localizedString(QStringLiteral("ok"))));
    ASSERT_TRUE(waitIdle());
    scrollToRow(0);
    scrollToRow(9);
    ASSERT_TRUE(waitRows(20));
    EXPECT_EQ(selectedPageAsked(2), 2) << "the failed page is asked for again";
    ASSERT_TRUE(waitIdle());
    scrollToRow(19);
    ASSERT_TRUE(waitBodies(4));
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(list->ifLastPage) << "an empty next page ends the list";
    EXPECT_FALSE(platform::AlertController::topAlert(window.get())) << "without an alert";
    EXPECT_EQ(list->tableView->numberOfRows(0), 20);
}

// A next page the site keeps failing is asked again when the user shows the last row again,
// not at once by itself: that would ask without end and alert after alert.
TEST_F(RequestsUiTest, ANextPageTheSiteKeepsFailingIsAskedAgainOnlyWhenTheLastRowShowsAgain)
{
    site.script("POST", kRequestsModels, listReply(elements(0, 10), 3, 1), 1);
    site.script("POST", kRequestsModels, testsite::Reply::empty(500));
    open();
    ASSERT_TRUE(waitRows(10));
    ASSERT_TRUE(waitIdle());
    scrollToRow(9);
    ASSERT_TRUE(UiDriver::waitUntil([&] { return platform::AlertController::topAlert(window.get()) != nullptr; }));
    ASSERT_TRUE(waitIdle()) << "paging rests after the failure";
    EXPECT_EQ(bodies().size(), 2u) << "the failed page is not asked again by itself";
    ASSERT_TRUE(UiDriver::clickText(window.get(), Bundle::localizedString(QStringLiteral("ok"))));
    ASSERT_TRUE(UiDriver::waitUntil([&] { return platform::AlertController::topAlert(window.get()) == nullptr; }));
    EXPECT_EQ(bodies().size(), 2u);
    scrollToRow(0);
    scrollToRow(9);
    ASSERT_TRUE(waitBodies(3));
    EXPECT_EQ(selectedPageAsked(2), 2) << "shown again, the last row asks for the page again";
    ASSERT_TRUE(UiDriver::waitUntil([&] { return platform::AlertController::topAlert(window.get()) != nullptr; }));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(bodies().size(), 3u);
    EXPECT_EQ(list->tableView->numberOfRows(0), 10) << "the rows stay";
}

// The session ends while the user scrolls: page 2 is refused, the app signs in again by
// itself, and asks for page 2 again as the next page, which joins the first.
TEST_F(RequestsUiTest, ANextPageRefusedByAnEndedSessionIsAskedAgainAsTheNextPageAfterTheSilentSignIn)
{
    site.addUser("jane", "s3cret");
    ASSERT_TRUE(settled(ReloginCredentials::write(QStringLiteral("jane"), QStringLiteral("s3cret"))));
    site.script("POST", kRequestsModels, listReply(elements(0, 10), 3, 1), 1);
    site.script("POST", kRequestsModels, testsite::Reply::empty(401), 1);
    site.script("POST", kRequestsModels, listReply(elements(10, 10), 3, 2), 1);
    site.script("POST", kRequestsModels, listReply("[]", 3, 3), 1);
    open();
    ASSERT_TRUE(waitRows(10));
    ASSERT_TRUE(waitIdle());
    // While the sign-in is on its way the session is still the ended one: nothing is asked over it.
    const char *login = "/servicedesk/customer/user/login";
    site.hold("POST", login);
    scrollToRow(9);
    ASSERT_TRUE(UiDriver::waitUntil([&] { return site.heldAnswers("POST", login) == 1; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(bodies().size(), 2u) << "page 2 waits for the sign-in";
    site.release("POST", login);
    ASSERT_TRUE(UiDriver::waitUntil([&] { return bodies().size() >= 3u; }, 10000));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(site.requestsTo(login).size(), 1u) << "signed in again once";
    EXPECT_EQ(selectedPageAsked(1), 2);
    EXPECT_EQ(selectedPageAsked(2), 2) << "the refused page, asked again";
    ASSERT_TRUE(waitRows(20)) << "the page joins the rows it follows";
    scrollToRow(0);
    ASSERT_TRUE(cell(0));
    EXPECT_EQ(cell(0)->labelTitleRequests->text(), QStringLiteral("Printer 0"));
    scrollToRow(19);
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(cell(19));
    EXPECT_EQ(cell(19)->labelTitleRequests->text(), QStringLiteral("Printer 19"));
    if (bodies().size() > 3u)
        EXPECT_EQ(selectedPageAsked(3), 3) << "then the page after it";
}

TEST_F(RequestsUiTest, AListOnlyUnderRequestListIsShown)
{
    site.script("POST", kRequestsModels, listReply(elements(0, 3), 1, 1, "requestList"));
    open();
    ASSERT_TRUE(waitRows(3));
    EXPECT_TRUE(UiDriver::findByText(window.get(), QStringLiteral("Printer 2")));
}

TEST_F(RequestsUiTest, TheSearchWaitsHalfASecondAfterTheLastKey)
{
    open();
    ASSERT_TRUE(waitBodies(1));
    ASSERT_TRUE(waitIdle());
    QLineEdit *field = list->searchView->searchBar();
    ASSERT_TRUE(UiDriver::type(field, QStringLiteral("printer not")));
    services->clock().advance(400);
    ASSERT_TRUE(UiDriver::type(field, QStringLiteral(" working")));
    services->clock().advance(400);
    QTest::qWait(50);
    EXPECT_EQ(bodies().size(), 1u) << "still typing";
    services->clock().advance(100);
    ASSERT_TRUE(waitBodies(2));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(bodies().size(), 2u);
    EXPECT_EQ(bodies().back()["options"]["allReqFilter"]["filter"], platform::Json("printer+not+working"));
    EXPECT_EQ(list->tableView->numberOfRows(0), 0) << "the demo site has no such request";
    EXPECT_EQ(pageTitle(), titleOf(EmptyStateApp::noRequests));

    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    ASSERT_TRUE(waitBodies(3));
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(bodies().back()["options"]["allReqFilter"]["filter"].isNull()) << "an emptied field lists all again";
    EXPECT_GT(list->tableView->numberOfRows(0), 0);
}

TEST_F(RequestsUiTest, ASlowAnswerOfAnOlderLoadIsDropped)
{
    // The first load's answer is slow; the search started meanwhile answers first.
    site.script("POST", kRequestsModels, listReply(elements(0, 5), 1, 1).withDelay(700), 1);
    site.script("POST", kRequestsModels, listReply(elements(100, 2), 1, 1), 1);
    open();
    ASSERT_TRUE(waitBodies(1));
    list->searchReported(QStringLiteral("printer"));
    ASSERT_TRUE(waitRows(2));
    QTest::qWait(900);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(list->tableView->numberOfRows(0), 2) << "the newer filter's rows stay";
    EXPECT_TRUE(UiDriver::findByText(window.get(), QStringLiteral("Printer 100")));
}

TEST_F(RequestsUiTest, RowsShowTheirRequest)
{
    cloud = true;
    storeSite(cloudUrl());
    cloudSite().script(
        "POST", kRequestsModels,
        listReply("[" + element(0, R"("requestIcon":10500)") + "," + element(1) + "," + element(2, R"("resolution":"Done")") + ","
                      + element(3, R"("categoryKey":"indeterminate")") + "]",
                  1, 1));
    open();
    ASSERT_TRUE(waitRows(4));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(cell(0) && cell(1) && cell(2) && cell(3));
    EXPECT_TRUE(cell(0)->imageViewRequests->imageUrlStringSpecialCase().value_or(QString()).endsWith(QStringLiteral("avatarId=10500")));
    EXPECT_EQ(cell(1)->imageViewRequests->placeholderImageName(), QStringLiteral("defaultProject"));
    // The icon is drawn round on the card: beyond its circle is the card's own ground, where
    // the rounded square of the placeholder would still show.
    CustomImageView *icon = cell(1)->imageViewRequests;
    const QImage card = cell(1)->backView->grab().toImage();
    const QPoint beyondTheCircle = icon->mapTo(cell(1)->backView, QPoint(3, 4)) * card.devicePixelRatio();
    EXPECT_EQ(card.pixelColor(beyondTheCircle).rgb(), platform::NamedColors::color(QStringLiteral("SurfaceColor")).rgb());
    const QPoint inside = icon->mapTo(cell(1)->backView, QPoint(8, 20)) * card.devicePixelRatio();
    EXPECT_NE(card.pixelColor(inside).rgb(), platform::NamedColors::color(QStringLiteral("SurfaceColor")).rgb());
    EXPECT_EQ(cell(0)->transitionType->text(), QStringLiteral(" Waiting for support  "));
    EXPECT_EQ(cell(0)->reporterName->text(), QStringLiteral("Jane Doe"));
    EXPECT_EQ(cell(0)->issueKey->text(), QStringLiteral("SD-0"));
    EXPECT_FALSE(cell(0)->arrowImage->isHidden()) << "open";
    EXPECT_TRUE(cell(2)->arrowImage->isHidden()) << "a cloud \"Done\" is resolved";
    EXPECT_EQ(cell(2)->statusBackground(), QColor(QStringLiteral("#e3fcef")));
    EXPECT_FALSE(cell(3)->arrowImage->isHidden()) << "another category stays open on a cloud site";
    EXPECT_EQ(cell(3)->statusBackground(), QColor(QStringLiteral("#caebff")));
    UiDriver::grab(window.get(), componentPicture(QStringLiteral("requests-phone")));

    // Swiped, a row shows its two actions; each closes the row before acting.
    QSignalSpy shared(list, &Requests::shareRequested);
    QSignalSpy more(list, &Requests::requestActionsRequested);
    RequestsCells *row = cell(1);
    const auto &actions = row->actions();
    ASSERT_TRUE(actions && actions->size() == 2);
    EXPECT_EQ(actions->at(0).title->string(), Bundle::localizedString(QStringLiteral("more")));
    EXPECT_EQ(actions->at(1).title->string(), Bundle::localizedString(QStringLiteral("share")));
    EXPECT_EQ(actions->at(0).width, 70);
    EXPECT_EQ(actions->at(1).height, 113);
    row->showSwipeActions(false);
    ASSERT_TRUE(UiDriver::waitUntil([&] { return row->state() == SwipeableCellState::swiped; }));
    UiDriver::grab(window.get(), componentPicture(QStringLiteral("requests-phone-swiped")));
    const auto items = row->actionsView()->actionItemViews();
    ASSERT_EQ(items.size(), 2);
    ASSERT_TRUE(UiDriver::click(items.at(1)));
    ASSERT_TRUE(UiDriver::waitUntil([&] { return shared.size() == 1; }));
    EXPECT_EQ(shared.at(0).at(0).toString(), QStringLiteral("SD-1"));
    EXPECT_EQ(shared.at(0).at(1).toString(), QStringLiteral("7"));
    ASSERT_TRUE(UiDriver::waitUntil([&] { return row->state() == SwipeableCellState::closed; }));
    EXPECT_EQ(more.size(), 0);
}

// Most of a row is its title and its status: a drag that starts on either swipes the row
// open, a still long press on the title keeps its Copy menu, and a right click there offers
// the row's actions after Copy, as a right click on the rest of the row does.
TEST_F(RequestsUiTest, ARowSwipesFromItsTitleAndStatusAndItsMenusOfferTheRowsActions)
{
    site.script("POST", kRequestsModels, listReply(elements(0, 2), 1, 1));
    open();
    ASSERT_TRUE(waitRows(2));
    ASSERT_TRUE(waitIdle());
    RequestsCells *row = cell(0);
    ASSERT_TRUE(row);
    const auto text = [](const char *key) { return Bundle::localizedString(QString::fromLatin1(key)); };
    const auto swipeOpens = [&](QWidget *from) {
        const QPoint start(from->width() / 2, from->height() / 2);
        UiDriver::swipe(from, start, start - QPoint(160, 0));
        const bool opened = UiDriver::waitUntil([&] { return row->state() == SwipeableCellState::swiped; }, 2000);
        row->hideSwipeActions();
        UiDriver::waitUntil([&] { return row->state() == SwipeableCellState::closed; });
        return opened;
    };
    EXPECT_TRUE(swipeOpens(row->labelTitleRequests)) << "from the title";
    EXPECT_TRUE(swipeOpens(row->transitionView)) << "from the status lozenge";
    EXPECT_TRUE(swipeOpens(row->backView)) << "from the card around them";
    EXPECT_EQ(presentedDetails(), nullptr) << "a swipe opens no request";

    const auto titles = [](const QMenu *menu) {
        QStringList out;
        for (const QAction *action : menu->actions())
            out << (action->isSeparator() ? QStringLiteral("|") : action->text());
        return out;
    };
    platform::SRCopyableLabel *title = row->labelTitleRequests;
    const QPoint middle(title->width() / 2, title->height() / 2);
    QTest::mousePress(title, Qt::LeftButton, Qt::NoModifier, middle);
    services->clock().advance(platform::SRCopyableLabel::longPressMs);
    ASSERT_TRUE(title->isMenuVisible());
    EXPECT_EQ(titles(title->menu()), QStringList{text("copy")});
    QTest::mouseRelease(title, Qt::LeftButton, Qt::NoModifier, middle);
    QCoreApplication::processEvents();
    EXPECT_EQ(row->state(), SwipeableCellState::closed);
    EXPECT_EQ(presentedDetails(), nullptr) << "a long press opens no request";
    title->menu()->hide();

    QSignalSpy more(list, &Requests::requestActionsRequested);
    QContextMenuEvent onTitle(QContextMenuEvent::Mouse, middle, title->mapToGlobal(middle));
    QApplication::sendEvent(title, &onTitle);
    ASSERT_TRUE(title->isMenuVisible());
    ASSERT_EQ(titles(title->menu()), (QStringList{text("copy"), QStringLiteral("|"), text("more"), text("share")}));
    const size_t asked = bodies().size();
    title->menu()->actions().at(2)->trigger();
    title->menu()->hide();
    ASSERT_TRUE(UiDriver::waitUntil([&] { return more.size() == 1 && bodies().size() > asked; }));
    EXPECT_EQ(more.at(0).at(0).toString(), QStringLiteral("SD-0"));
    EXPECT_EQ(bodies().back()["options"]["reqDetails"]["key"].stringValue(), QStringLiteral("SD-0"))
        << "the site is asked for that request's actions";

    const QPoint blank(row->backView->width() - 60, 8);
    QContextMenuEvent onCard(QContextMenuEvent::Mouse, blank, row->backView->mapToGlobal(blank));
    QApplication::sendEvent(row->backView, &onCard);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    EXPECT_EQ(titles(menu), (QStringList{text("more"), text("share")}));
    menu->close();
}

TEST_F(RequestsUiTest, ARowOpensItsRequestOverTheListOnAPhone)
{
    site.script("POST", kRequestsModels, listReply(elements(0, 6), 1, 1));
    open();
    ASSERT_TRUE(waitRows(6));
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(presentedDetails()) << "more than one request opens nothing by itself";
    ASSERT_TRUE(UiDriver::click(cell(4)->labelTitleRequests));
    ASSERT_TRUE(UiDriver::waitUntil([&] { return presentedDetails() != nullptr; }));
    QTest::qWait(50);
    const QList<platform::ViewController *> layers = window->layers();
    EXPECT_EQ(std::count_if(layers.cbegin(), layers.cend(),
                            [](platform::ViewController *layer) {
                                return qobject_cast<DetailsNavigationController *>(layer) != nullptr;
                            }),
              1)
        << "a tap on the row's title opens its request once";
    EXPECT_EQ(presentedDetails()->issueKey, QStringLiteral("SD-4"));
    EXPECT_EQ(presentedDetails()->portalId, QStringLiteral("7"));
    EXPECT_FALSE(presentedDetails()->isComment);
    EXPECT_FALSE(list->tableView->isRowSelected(IndexPath{0, 4}));
    window->topLayer()->dismiss(false);
    ASSERT_TRUE(UiDriver::waitUntil([&] { return !presentedDetails(); }));

    ASSERT_TRUE(UiDriver::click(cell(3)->addCommentButton));
    ASSERT_TRUE(UiDriver::waitUntil([&] { return presentedDetails() != nullptr; }));
    EXPECT_EQ(presentedDetails()->issueKey, QStringLiteral("SD-3"));
    EXPECT_TRUE(presentedDetails()->isComment) << "the comment button opens the comment entry";
}

// A request raised on the site, as the create form raises it, leads the list over the fake
// site and opens.
TEST_F(RequestsUiTest, ARequestRaisedOnTheSiteLeadsTheListAndOpens)
{
    site.addUser("demo", "demo");
    httplib::Client client("127.0.0.1", site.port());
    client.set_read_timeout(5);
    const httplib::Headers session = {
        {"Cookie", std::string(testsite::FakeSite::kSessionCookie) + "=" + site.createSession("demo")}};
    const auto made = client.Post("/servicedesk/customer/portal/2/create/5", session,
                                  "atl_token=T1&summary=Badge+does+not+open+the+door", "application/x-www-form-urlencoded");
    ASSERT_TRUE(made);
    ASSERT_EQ(made->status, 200);
    open();
    ASSERT_TRUE(UiDriver::waitUntil([&] { return list->tableView->numberOfRows(0) > 1; }));
    ASSERT_TRUE(waitIdle());
    RequestsCells *first = cell(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->labelTitleRequests->text(), QStringLiteral("Badge does not open the door"));
    EXPECT_TRUE(first->issueKey->text().contains(QStringLiteral("SD-7"))) << first->issueKey->text().toStdString();
    EXPECT_EQ(platform::AccessibilityAudit::unnamed(first), QStringList())
        << "every control and picture of a row is named or marked decorative";
    EXPECT_EQ(list->tableView->accessibleName(), Bundle::localized(QStringLiteral("requests")));
    ASSERT_TRUE(UiDriver::click(first->labelTitleRequests));
    ASSERT_TRUE(UiDriver::waitUntil([&] {
        return presentedDetails() && presentedDetails()->navigationItem()->title() == QStringLiteral("SD-7");
    }));
    EXPECT_EQ(presentedDetails()->portalId, QStringLiteral("2"));
}

TEST_F(RequestsUiTest, ALoneRequestOpensByItselfOnlyAfterTheFirstLoadOrAChoice)
{
    site.script("POST", kRequestsModels, listReply(elements(0, 1), 1, 1));
    open();
    ASSERT_TRUE(UiDriver::waitUntil([&] { return presentedDetails() != nullptr; }));
    Details *details = presentedDetails();
    EXPECT_EQ(details->issueKey, QStringLiteral("SD-0"));
    ASSERT_TRUE(waitIdle());

    // The details screen reloaded itself after a change: the list reloads under it, and
    // nothing opens over the open request.
    const size_t before = bodies().size();
    ASSERT_TRUE(details->callback);
    details->callback(true);
    ASSERT_TRUE(waitBodies(before + 1));
    ASSERT_TRUE(waitIdle());
    QTest::qWait(50);
    EXPECT_EQ(presentedDetails(), details);
    window->topLayer()->dismiss(false);
    ASSERT_TRUE(UiDriver::waitUntil([&] { return !presentedDetails(); }));

    // The callback's reload with nothing open still opens nothing by itself.
    list->selectedPage = 5;
    const size_t again = bodies().size();
    auto *screen = qobject_cast<DetailsNavigationController *>(list->makeDetailsController(list->requestArrayDataHolder.first(), false));
    ASSERT_TRUE(screen);
    qobject_cast<Details *>(screen->topViewController())->callback(true);
    ASSERT_TRUE(waitBodies(again + 1));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(selectedPageAsked(again), 1) << "the callback lists from page 1";
    QTest::qWait(50);
    EXPECT_FALSE(presentedDetails());
    delete screen;

    // A user's choice opens it again.
    list->reloadForChoice();
    ASSERT_TRUE(UiDriver::waitUntil([&] { return presentedDetails() != nullptr; }));
}

TEST_F(RequestsUiTest, OnATabletTheFirstRequestShowsBesideTheListAndItsRowIsMarked)
{
    site.script("POST", kRequestsModels, listReply(elements(0, 6), 1, 1));
    open(true, 1024);
    ASSERT_TRUE(waitRows(6));
    ASSERT_TRUE(waitIdle());
    auto detailKey = [&] {
        auto *container = qobject_cast<DetailsNavigationController *>(split->secondaryViewController());
        auto *details = container ? qobject_cast<Details *>(container->topViewController()) : nullptr;
        return details ? details->issueKey : QString();
    };
    ASSERT_TRUE(UiDriver::waitUntil([&] { return detailKey() == QStringLiteral("SD-0"); }));
    const QColor marked = platform::NamedColors::color(QStringLiteral("TableCellsSelectionColor"));
    EXPECT_EQ(cell(0)->topLayerColor(), marked);
    ASSERT_TRUE(UiDriver::click(cell(2)->labelTitleRequests));
    ASSERT_TRUE(UiDriver::waitUntil([&] { return detailKey() == QStringLiteral("SD-2"); }));
    EXPECT_EQ(cell(2)->topLayerColor(), marked);
    EXPECT_EQ(cell(0)->topLayerColor().alpha(), 0) << "only the shown request's row is marked";
    UiDriver::grab(window.get(), componentPicture(QStringLiteral("requests-tablet")));

    // The details callback's reload keeps the request the user is looking at.
    auto *container = qobject_cast<DetailsNavigationController *>(split->secondaryViewController());
    qobject_cast<Details *>(container->topViewController())->callback(true);
    ASSERT_TRUE(waitBodies(2));
    ASSERT_TRUE(waitIdle());
    QTest::qWait(50);
    EXPECT_EQ(detailKey(), QStringLiteral("SD-2"));
}

TEST_F(RequestsUiTest, EmptyAndFailedFirstPagesSayWhy)
{
    struct Case {
        const char *what;
        testsite::Reply reply;
        bool withRows;
        QString page;
        QString alert;
    };
    const Case cases[] = {
        {"no requests", listReply("[]", 0, 1), false, titleOf(EmptyStateApp::noRequests), QString()},
        {"failure without rows", testsite::Reply::empty(500), false, titleOf(EmptyStateApp::internalServerError), QString()},
        {"failure with rows", testsite::Reply::empty(500), true, QString(), Bundle::localizedString(QStringLiteral("internalServerError"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        site.clearScripts();
        site.clearRequests();
        if (!c.withRows)
            site.script("POST", kRequestsModels, c.reply, 1);
        open();
        ASSERT_TRUE(waitBodies(1));
        ASSERT_TRUE(waitIdle());
        if (c.withRows) {
            ASSERT_GT(list->tableView->numberOfRows(0), 0);
            site.script("POST", kRequestsModels, c.reply, 1);
            list->pulledRefreshControl();
            ASSERT_TRUE(waitBodies(2));
            ASSERT_TRUE(waitIdle());
        }
        if (!c.page.isEmpty()) {
            EXPECT_TRUE(UiDriver::waitUntil([&] { return pageTitle() == c.page; })) << pageTitle().toStdString();
            EXPECT_EQ(list->tableView->numberOfRows(0), 0);
        } else {
            ASSERT_TRUE(UiDriver::waitUntil([&] { return platform::AlertController::topAlert(window.get()) != nullptr; }));
            EXPECT_EQ(platform::AlertController::topAlert(window.get())->alertTitle(), c.alert);
            EXPECT_GT(list->tableView->numberOfRows(0), 0) << "the rows stay";
        }
        EXPECT_TRUE(list->tableView->isVisible());
        if (QString::fromLatin1(c.what) == QStringLiteral("no requests"))
            UiDriver::grab(window.get(), componentPicture(QStringLiteral("requests-phone-empty")));
    }
}

TEST_F(RequestsUiTest, ANarrowTabletWindowKeepsTheListAndOpensARequestOnlyWhenTapped)
{
    site.script("POST", kRequestsModels, listReply(elements(0, 4), 1, 1));
    open(true, 390);
    ASSERT_TRUE(waitRows(4));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(split->isCollapsed());
    auto *navigation = qobject_cast<platform::NavigationController *>(split->primaryViewController());
    QTest::qWait(50);
    EXPECT_EQ(navigation->topViewController(), list) << "nothing covers the list by itself";
    ASSERT_TRUE(UiDriver::click(cell(1)->labelTitleRequests));
    ASSERT_TRUE(UiDriver::waitUntil([&] {
        auto *container = qobject_cast<DetailsNavigationController *>(window->topLayer());
        auto *details = container ? qobject_cast<Details *>(container->topViewController()) : nullptr;
        return (details && details->issueKey == QStringLiteral("SD-1")) || navigation->topViewController() != list;
    }));
}

TEST_F(RequestsUiTest, ANextPageOfAReplacedListIsNotAppended)
{
    site.script("POST", kRequestsModels, listReply(elements(0, 10), 3, 1), 1);
    site.script("POST", kRequestsModels, listReply(elements(10, 10), 3, 2).withDelay(700), 1);
    site.script("POST", kRequestsModels, listReply(elements(200, 4), 1, 1), 1);
    open();
    ASSERT_TRUE(waitRows(10));
    ASSERT_TRUE(waitIdle());
    scrollToRow(9);
    ASSERT_TRUE(waitBodies(2));
    EXPECT_FALSE(list->finishedLoadMore);
    list->reloadForChoice();
    ASSERT_TRUE(waitRows(4));
    QTest::qWait(900);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(list->tableView->numberOfRows(0), 4) << "the old list's page is dropped";
    EXPECT_TRUE(UiDriver::findByText(window.get(), QStringLiteral("Printer 200")));
}

namespace {
QString localized(const char *key) { return Bundle::localizedString(QString::fromLatin1(key)); }

// A models answer with the user's approvals, the organisations and a list of two requests.
testsite::Reply menusReply(int approvals, const std::string &organisations, const std::string &extra = {},
                           const std::string &filterKey = "allReqFilter")
{
    return testsite::Reply::json(R"({"user":{"approvalsCount":)" + std::to_string(approvals) + R"(},"organisations":{"organisations":)"
                                 + organisations + R"(},")" + filterKey + R"(":{"requests":)" + elements(0, 2)
                                 + R"(,"totalPages":1,"selectedPage":1})" + (extra.empty() ? "" : "," + extra) + "}");
}
const char *kTwoOrganisations = R"([{"id":5,"name":"A"},{"id":9,"name":"B"}])";
} // namespace

TEST_F(RequestsUiTest, TheListTypeMenuOffersApprovalsAndOrganisationsAndAnOrganisationRetitlesTheList)
{
    site.script("POST", kRequestsModels, menusReply(0, kTwoOrganisations), 1);
    site.script("POST", kRequestsModels, menusReply(3, "[]"), 1);
    open();
    ASSERT_TRUE(waitIdle());
    QStringList createdBy;
    for (const RquestListPickerData &row : list->reporteritems)
        createdBy << row.value.value_or(QString());
    EXPECT_EQ(createdBy.mid(3), (QStringList{u"all-orgs"_qs, u"org-5"_qs, u"org-9"_qs}));
    EXPECT_EQ(list->reporteritems.at(3).label, localized("organizationTitle"));

    platform::AlertController *menu = openMenu(list->buttonRequestListTitle);
    RequestFilterPopUp *pickList = pickListOf(menu);
    ASSERT_TRUE(pickList);
    EXPECT_EQ(menu->message(), localized("selectOption"));
    EXPECT_EQ(rowTexts(pickList, false), (QStringList{localized("myRequests"), localized("allRequests"), u"A"_qs, u"B"_qs}))
        << "no approvals row without approvals";
    EXPECT_EQ(rowTexts(pickList, true).mid(2), (QStringList{u"5"_qs, u"9"_qs}));
    window->grab().save(componentPicture(u"requests-list-type-menu"_qs));
    ASSERT_TRUE(tapRow(pickList, 3));
    ASSERT_TRUE(UiDriver::waitUntil([&] { return platform::AlertController::topAlert(window.get()) == nullptr; }));
    EXPECT_EQ(list->title(), u"B"_qs);
    EXPECT_EQ(list->buttonRequestListTitle->text(), u"B "_qs);
    EXPECT_EQ(list->buttonCreatedWith->text(), u"B "_qs);
    ASSERT_TRUE(waitBodies(2));
    EXPECT_EQ(bodies().back()["options"]["allReqFilter"]["reporter"].string(), u"org-9"_qs);
    ASSERT_TRUE(waitIdle());

    // The next answer has approvals and no organisations.
    pickList = pickListOf(openMenu(list->buttonRequestListTitle));
    ASSERT_TRUE(pickList);
    EXPECT_EQ(rowTexts(pickList, false), (QStringList{localized("myRequests"), localized("allRequests"), localized("approvals")}));
    ASSERT_TRUE(closeMenu());
    EXPECT_EQ(list->reporteritems.size(), 3) << "no organisations, no organisation rows";
}

TEST_F(RequestsUiTest, ALongOrganisationNameOnAFilterButtonEndsInAnEllipsisAndIsReadOutWhole)
{
    const QString name = u"Northern Regional Facilities and Workplace Services Department"_qs;
    site.script("POST", kRequestsModels, menusReply(0, R"([{"id":5,"name":")" + name.toStdString() + R"("}])"));
    open();
    ASSERT_TRUE(waitIdle());
    RequestFilterPopUp *pickList = pickListOf(openMenu(list->buttonRequestListTitle));
    ASSERT_TRUE(pickList);
    ASSERT_TRUE(tapRow(pickList, 2));
    ASSERT_TRUE(UiDriver::waitUntil([&] { return platform::AlertController::topAlert(window.get()) == nullptr; }));
    ASSERT_TRUE(waitIdle());
    QTest::qWait(20);
    for (QPushButton *button : {list->buttonRequestListTitle, list->buttonCreatedWith}) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_TRUE(button->text().trimmed().endsWith(u'…')) << button->text().toStdString();
        EXPECT_TRUE(name.startsWith(button->text().trimmed().chopped(1)));
        EXPECT_LE(button->geometry().right(), button->parentWidget()->width()) << "the button fits the bar";
        EXPECT_EQ(button->accessibleName(), name);
    }
    window->resize(1000, window->height());
    QTest::qWait(20);
    EXPECT_EQ(list->buttonCreatedWith->text(), name + u' ') << "a wide window shows the whole name";
}

TEST_F(RequestsUiTest, ApprovalsHideTheStatusAndTheListUntilTheAnswerAndOfferTheApprovalQueries)
{
    site.script("POST", kRequestsModels, menusReply(3, "[]"), 1);
    open();
    ASSERT_TRUE(waitIdle());
    RequestFilterPopUp *pickList = pickListOf(openMenu(list->buttonRequestListTitle));
    ASSERT_TRUE(pickList);
    site.script("POST", kRequestsModels, menusReply(3, "[]", {}, "approvalListFilter").withDelay(600), 1);
    ASSERT_TRUE(tapRow(pickList, 2));
    EXPECT_FALSE(list->buttonRequestStatus->isVisible());
    EXPECT_FALSE(list->tableView->isVisible()) << "the requests are no approvals";
    EXPECT_EQ(list->buttonCreatedWith->text(), localized("waintingForMyApproval") + u' ');
    EXPECT_EQ(list->title(), localized("approvals"));
    ASSERT_TRUE(waitBodies(2));
    EXPECT_EQ(bodies().back()["options"]["approvalListFilter"]["approvalQueryType"].string(), u"myPending"_qs);
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(list->tableView->isVisible());
    EXPECT_FALSE(list->buttonRequestStatus->isVisible());

    pickList = pickListOf(openMenu(list->buttonCreatedWith));
    ASSERT_TRUE(pickList);
    EXPECT_EQ(rowTexts(pickList, true), (QStringList{u"myPending"_qs, u"myApproval"_qs}));
    ASSERT_TRUE(tapRow(pickList, 1));
    ASSERT_TRUE(waitBodies(3));
    EXPECT_EQ(bodies().back()["options"]["approvalListFilter"]["approvalQueryType"].string(), u"myApproval"_qs);
    EXPECT_FALSE(list->requestCreated);
    EXPECT_EQ(list->buttonCreatedWith->text(), localized("approvalsHistory") + u' ');
    ASSERT_TRUE(waitIdle());
}

TEST_F(RequestsUiTest, ACloudSiteTicksSeveralStatusesAndConfirmsThemWithSelect)
{
    cloud = true;
    storeSite(cloudUrl());
    open();
    ASSERT_TRUE(waitIdle());
    platform::AlertController *menu = openMenu(list->buttonRequestStatus);
    RequestFilterPopUp *pickList = pickListOf(menu);
    ASSERT_TRUE(pickList);
    EXPECT_TRUE(pickList->isMultiple());
    EXPECT_EQ(rowTexts(pickList, true), (QStringList{u"open"_qs, u"closed"_qs}));
    ASSERT_TRUE(tapRow(pickList, 1));
    window->grab().save(componentPicture(u"requests-status-menu-ticked"_qs));
    ASSERT_TRUE(menu->triggerAction(localized("select")));
    ASSERT_TRUE(waitBodies(2));
    EXPECT_EQ(bodies().back()["options"]["allReqFilter"]["statuses"], platform::Json::parse(R"(["open","closed"])"));
    EXPECT_EQ(list->buttonRequestStatus->text(),
              localized("status") + u": "_qs + localized("openRequests") + u" , "_qs + localized("closedRequests") + u",  "_qs);
    ASSERT_TRUE(waitIdle());

    menu = openMenu(list->buttonRequestStatus);
    pickList = pickListOf(menu);
    ASSERT_TRUE(pickList);
    ASSERT_TRUE(tapRow(pickList, 0));
    ASSERT_TRUE(tapRow(pickList, 1));
    ASSERT_TRUE(menu->triggerAction(localized("select")));
    ASSERT_TRUE(waitBodies(3));
    EXPECT_EQ(bodies().back()["options"]["allReqFilter"]["statuses"], platform::Json::array());
    EXPECT_EQ(list->buttonRequestStatus->text(), localized("anyStatus") + u' ');
    ASSERT_TRUE(waitIdle());
}

TEST_F(RequestsUiTest, ACloudSiteSendsTheTickedRequestTypesByPortalAndAnEmptyCatalogueOffersOnlyCancel)
{
    cloud = true;
    storeSite(cloudUrl());
    cloudSite().script("POST", kRequestsModels,
                       menusReply(0, "[]",
                                  R"("portalsAndRequestTypes":[{"id":"3","name":"IT","requestTypes":[)"
                                  R"({"displayValue":"Printer","value":"12"},{"displayValue":"Laptop","value":"14"}]},)"
                                  R"({"id":"5","name":"HR","requestTypes":[{"displayValue":"Leave","value":"20"}]}])"),
                       1);
    cloudSite().script("POST", kRequestsModels, menusReply(0, "[]", R"("portalsAndRequestTypes":[])"), 1);
    open();
    ASSERT_TRUE(waitIdle());
    platform::AlertController *menu = openMenu(list->buttonRequestType);
    RequestFilterPopUp *pickList = pickListOf(menu);
    ASSERT_TRUE(pickList);
    EXPECT_EQ(rowTexts(pickList, false), (QStringList{u"IT"_qs, u"Printer"_qs, u"Laptop"_qs, u"HR"_qs, u"Leave"_qs}));
    for (int row : {0, 1, 2, 4})
        ASSERT_TRUE(tapRow(pickList, row));
    ASSERT_TRUE(menu->triggerAction(localized("select")));
    ASSERT_TRUE(waitBodies(2));
    EXPECT_EQ(bodies().back()["options"]["allReqFilter"]["requestTypeFilters"],
              platform::Json::parse(R"([{"portalId":"3","requestTypeInfo":[{"requestTypeId":"12"},{"requestTypeId":"14"}]},)"
                                    R"({"portalId":"5","requestTypeInfo":[{"requestTypeId":"20"}]}])"));
    EXPECT_EQ(list->buttonRequestType->text(),
              localized("requestType") + u": Printer, Laptop, Leave,  "_qs);
    ASSERT_TRUE(waitIdle());

    menu = openMenu(list->buttonRequestType);
    ASSERT_TRUE(menu);
    EXPECT_FALSE(pickListOf(menu));
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->title(), localized("cancel"));
    ASSERT_TRUE(closeMenu());
}

TEST_F(RequestsUiTest, AServerSiteOffersAnyStatusAndSendsItAsAnEmptyStatus)
{
    open();
    ASSERT_TRUE(waitIdle());
    RequestFilterPopUp *pickList = pickListOf(openMenu(list->buttonRequestStatus));
    ASSERT_TRUE(pickList);
    EXPECT_FALSE(pickList->isMultiple());
    EXPECT_EQ(rowTexts(pickList, true), (QStringList{QString(), u"open"_qs, u"closed"_qs}));
    ASSERT_TRUE(tapRow(pickList, 0));
    ASSERT_TRUE(UiDriver::waitUntil([&] { return platform::AlertController::topAlert(window.get()) == nullptr; }));
    ASSERT_TRUE(waitBodies(2));
    EXPECT_EQ(bodies().back()["options"]["allReqFilter"]["status"].string(), QString());
    EXPECT_EQ(list->buttonRequestStatus->text(), localized("anyStatus") + u' ');
    ASSERT_TRUE(waitIdle());
}

// A row's status lozenge lists the request's transitions; once one is sent with Done, the
// list is asked for again once, from its first page, where the closed request is no longer open.
TEST_F(RequestsUiTest, ATransitionFromARowsLozengeListsAgainFromTheFirstPage)
{
    open();
    ASSERT_TRUE(UiDriver::waitUntil([&] { return list->tableView->numberOfRows(0) > 0; }));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(cell(0));
    ASSERT_EQ(cell(0)->issueKey->text(), QStringLiteral("DESK-1"));
    auto *navigation = qobject_cast<platform::NavigationController *>(split->primaryViewController());
    const auto transitions = [&]() -> DefaultPopUp * {
        platform::AlertController *shown = platform::AlertController::topAlert(window.get());
        return shown ? qobject_cast<DefaultPopUp *>(shown->contentViewController()) : nullptr;
    };
    const auto commentScreen = [&] { return qobject_cast<Comment *>(navigation->topViewController()); };

    ASSERT_TRUE(UiDriver::click(cell(0)->transitionView));
    ASSERT_TRUE(UiDriver::waitUntil([&] { return transitions() != nullptr; }));
    ASSERT_TRUE(UiDriver::click(transitions()->tableView()->cellForRow(IndexPath{0, 1})));
    ASSERT_TRUE(UiDriver::waitUntil([&] { return commentScreen() != nullptr; }));
    const size_t asked = bodies().size();
    ASSERT_TRUE(UiDriver::clickText(window.get(), Bundle::localizedString(QStringLiteral("done"))));

    ASSERT_TRUE(UiDriver::waitUntil([&] { return navigation->topViewController() == list; }));
    ASSERT_TRUE(waitBodies(asked + 1));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(bodies().size(), asked + 1) << "one load after the transition";
    EXPECT_EQ(selectedPageAsked(asked), 1);
    // Resolved, the request has left the open requests.
    ASSERT_TRUE(cell(0));
    EXPECT_NE(cell(0)->issueKey->text(), QStringLiteral("DESK-1"));
}

// Back from the transition's comment screen before the site has answered: the list still
// lists again from the first page once the answer comes, without the request that moved.
TEST_F(RequestsUiTest, ARequestCreatedOutOfSightListsAgainFromTheFirstPage)
{
    open();
    ASSERT_TRUE(UiDriver::waitUntil([&] { return list->tableView->numberOfRows(0) > 0; }));
    ASSERT_TRUE(waitIdle());
    RequestWrites *writes = RequestWrites::session();
    ASSERT_NE(writes, nullptr);
    const size_t asked = bodies().size();
    // A form the user left while its request was sent: only the session hears the answer.
    writes->end(writes->begin(QString(), RequestWrites::Kind::Creation), false);
    QTest::qWait(50);
    EXPECT_EQ(bodies().size(), asked) << "a creation that failed changes nothing";
    writes->end(writes->begin(QString(), RequestWrites::Kind::Creation), true);
    ASSERT_TRUE(UiDriver::waitUntil([&] { return bodies().size() == asked + 1; }, 10000));
    EXPECT_EQ(selectedPageAsked(asked), 1);
}

// Refused after its screen went, the list says so with the site's words and lists nothing
// again: nothing moved.
TEST_F(RequestsUiTest, BackBeforeARowsTransitionIsAnsweredStillListsAgainWithTheNewStatus)
{
    const std::string kTransition = "/rest/servicedeskapi/request/DESK-1/transition/";
    open();
    ASSERT_TRUE(UiDriver::waitUntil([&] { return list->tableView->numberOfRows(0) > 0; }));
    ASSERT_TRUE(waitIdle());
    auto *navigation = qobject_cast<platform::NavigationController *>(split->primaryViewController());
    const auto transitions = [&]() -> DefaultPopUp * {
        platform::AlertController *shown = platform::AlertController::topAlert(window.get());
        return shown ? qobject_cast<DefaultPopUp *>(shown->contentViewController()) : nullptr;
    };
    const auto commentScreen = [&] { return qobject_cast<Comment *>(navigation->topViewController()); };
    for (bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused" : "taken");
        ASSERT_TRUE(cell(0));
        ASSERT_EQ(cell(0)->issueKey->text(), QStringLiteral("DESK-1"));
        ASSERT_TRUE(UiDriver::click(cell(0)->transitionView));
        ASSERT_TRUE(UiDriver::waitUntil([&] { return transitions() != nullptr; }));
        ASSERT_TRUE(UiDriver::click(transitions()->tableView()->cellForRow(IndexPath{0, 1})));
        ASSERT_TRUE(UiDriver::waitUntil([&] { return commentScreen() != nullptr; }));
        site.hold("POST", kTransition);
        if (refused)
            site.script("POST", kTransition, testsite::Reply::json(R"({"errorMessage":"The request is closed"})", 400), 1);
        ASSERT_TRUE(UiDriver::clickText(window.get(), Bundle::localizedString(QStringLiteral("done"))));
        ASSERT_TRUE(UiDriver::waitUntil([&] { return site.heldAnswers("POST", kTransition) == 1; }));

        navigation->popViewController(false);
        ASSERT_TRUE(UiDriver::waitUntil([&] { return navigation->topViewController() == list; }));
        const size_t asked = bodies().size();
        site.release("POST", kTransition);
        if (refused) {
            ASSERT_TRUE(UiDriver::waitUntil([&] { return platform::AlertController::topAlert(window.get()) != nullptr; }, 10000));
            platform::AlertController *said = platform::AlertController::topAlert(window.get());
            EXPECT_EQ(said->alertTitle(), Bundle::localizedString(QStringLiteral("errorInTransition")));
            EXPECT_EQ(said->message(), QStringLiteral("The request is closed"));
            ASSERT_TRUE(said->triggerAction(said->actions().first()));
            ASSERT_TRUE(UiDriver::waitUntil([&] { return platform::AlertController::topAlert(window.get()) == nullptr; }));
            EXPECT_EQ(bodies().size(), asked) << "nothing moved";
            continue;
        }
        ASSERT_TRUE(UiDriver::waitUntil([&] { return bodies().size() == asked + 1; }, 10000)) << "listed again";
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(selectedPageAsked(asked), 1);
        ASSERT_TRUE(cell(0));
        EXPECT_NE(cell(0)->issueKey->text(), QStringLiteral("DESK-1")) << "resolved, it has left the open requests";
    }
}
