#include "CompanionSiteTest.h"

#include "details/Details.h"
#include "details/CommentCreateView.h"
#include "details/DetailsNavigationController.h"
#include "notifications/NotificationCells.h"
#include "notifications/NotificationStoryboard.h"
#include "notifications/Notifications.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/EmptyStatePage.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/SRCopyableLabel.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/SplitViewController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "session/ConfigurationEmptyState.h"
#include "site/Bundle.h"
#include "support/UiDriver.h"
#include "ui/ComponentGrab.h"

#include <QAccessible>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimeZone>

#include <algorithm>
#include <functional>

using platform::IndexPath;

namespace {
const char *kHistoryPath = "/plugins/servlet/tulmec/NotificationsHistory";
}

// The notifications tab as the user meets it, against the fake site's companion plugin.
class NotificationsUiTest : public CompanionSiteTest {
protected:
    void SetUp() override
    {
        CompanionSiteTest::SetUp();
        platform::Animations::setEnabled(false);
        signInToServer();
        storeToken(QStringLiteral("tok1"));
        application = std::make_unique<platform::Application>();
        NotificationStoryboard::registerScreens(application->screens(), [this] { ++deliveredCleared; });
        application->screens().registerScreen(QStringLiteral("detailsNavigationController"),
                                               [] { return new DetailsNavigationController; });
    }

    void TearDown() override
    {
        window.reset();
        application.reset();
        platform::Device::setIdiomOverride(std::nullopt);
        CompanionSiteTest::TearDown();
    }

    // n notifications of SD-0 ... SD-(n-1), each an hour older than the one before.
    std::string history(int n, int portalId = 7)
    {
        std::string out = "[";
        const qint64 nowMs = services->clock().now().toMSecsSinceEpoch();
        for (int i = 0; i < n; ++i) {
            out += (i ? "," : "") + std::string("{\"issueKey\":\"SD-") + std::to_string(i)
                   + "\",\"notificationTitle\":\"Printer " + std::to_string(i)
                   + "\",\"notificationMessage\":\"Jane commented on the request\",\"portalId\":"
                   + std::to_string(portalId) + ",\"notificationDate\":" + std::to_string(nowMs - (i + 1) * 3600000LL)
                   + "}";
        }
        return out + "]";
    }

    void open(bool tablet = false, int width = 390)
    {
        platform::Device::setIdiomOverride(tablet ? platform::Device::Idiom::Tablet : platform::Device::Idiom::Phone);
        tabs = new platform::TabBarController;
        other = new platform::ViewController;
        tabs->setViewControllers({application->screens().instantiate(QStringLiteral("notificationsTab")), other});
        window = std::make_unique<platform::Window>();
        window->resize(width, 760);
        window->setRootViewController(tabs);
        tabs->setSelectedIndex(0);
        window->show();
        split = qobject_cast<platform::SplitViewController *>(tabs->viewControllers().first());
        ASSERT_TRUE(split);
        auto *navigation = qobject_cast<platform::NavigationController *>(split->primaryViewController());
        ASSERT_TRUE(navigation);
        list = qobject_cast<Notifications *>(navigation->topViewController());
        ASSERT_TRUE(list);
    }

    // The offsets the history calls asked for, in order.
    std::vector<std::string> historyQueries() const
    {
        std::vector<std::string> out;
        for (const auto &r : site.requests())
            if (r.path == kHistoryPath)
                out.push_back(r.query);
        return out;
    }
    std::vector<std::string> companionMethods() const
    {
        std::vector<std::string> out;
        for (const auto &r : companionRequests())
            out.push_back(r.method);
        return out;
    }
    bool waitForHistoryCalls(size_t n) { return UiDriver::waitUntil([&] { return historyQueries().size() >= n; }); }
    bool waitIdle()
    {
        return UiDriver::waitUntil([&] { return !list->isLoadingFirstPage() && list->finishedLoadMore; });
    }
    bool waitRows(int n) { return UiDriver::waitUntil([&] { return list->tableView->numberOfRows(0) == n; }); }
    static bool asks(const std::string &query, int offset)
    {
        return query.find("limit=20&offset=" + std::to_string(offset)) != std::string::npos;
    }
    NotificationCells *cell(int row) const
    {
        return qobject_cast<NotificationCells *>(list->tableView->cellForRow(IndexPath{0, row}));
    }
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
    void scrollToRow(int row)
    {
        // As the user's scrolling does: the offset moves, the rows that come into view show.
        // Rows measured on the way move the target: scroll on until it stays in view.
        platform::TableView *table = list->tableView;
        for (int pass = 0; pass < 4; ++pass) {
            const QRect rect = table->rectForRow(IndexPath{0, row});
            table->setContentOffset(qMax(0, rect.bottom() + 1 - table->viewport()->height()));
            QCoreApplication::processEvents();
        }
    }

    std::unique_ptr<platform::Application> application;
    std::unique_ptr<platform::Window> window;
    platform::TabBarController *tabs = nullptr;
    platform::ViewController *other = nullptr;
    platform::SplitViewController *split = nullptr;
    Notifications *list = nullptr;
    int deliveredCleared = 0;
};

TEST_F(NotificationsUiTest, AFirstAppearanceLoadsOnceAndTintsTheNotificationsThatArrivedSince)
{
    struct Case {
        int badge;
    };
    for (const Case &c : {Case{0}, Case{3}}) {
        SCOPED_TRACE(c.badge);
        site.clearRequests();
        site.companion().setHistory("jdoe", history(5));
        application->setIconBadgeNumber(c.badge);
        open();
        ASSERT_TRUE(waitForHistoryCalls(1));
        ASSERT_TRUE(waitRows(5));
        ASSERT_TRUE(waitIdle());
        // Five rows show the last one: the next offset is asked for too, after a re-sync. The
        // first page asks for the history beside its re-sync, in either order.
        ASSERT_TRUE(waitForHistoryCalls(2));
        std::vector<std::string> methods = companionMethods();
        ASSERT_EQ(methods.size(), 4u);
        std::sort(methods.begin(), methods.begin() + 2);
        EXPECT_EQ(methods, (std::vector<std::string>{"GET", "POST", "POST", "GET"}));
        ASSERT_EQ(historyQueries().size(), 2u);
        EXPECT_TRUE(asks(historyQueries().front(), 0)) << historyQueries().front();
        EXPECT_TRUE(asks(historyQueries().back(), 5 * 0 + 20)) << historyQueries().back();
        for (int row = 0; row < 5; ++row) {
            ASSERT_TRUE(cell(row));
            EXPECT_EQ(cell(row)->isTinted(), row < c.badge) << row;
        }
        EXPECT_EQ(application->iconBadgeNumber(), 0);
        EXPECT_EQ(split->tabBarItem()->badgeValue(), QString());
        EXPECT_TRUE(UiDriver::findByText(window.get(), QStringLiteral("Printer 0")));
        if (c.badge)
            UiDriver::grab(window.get(), componentPicture(QStringLiteral("notifications-phone-new")));
        window.reset();
    }
}

// The history does not wait for the re-sync's answer: both leave together, and the rows
// are painted one round trip after the tab opens. A re-sync the companion refuses still
// says that it is not there, whatever the history brought.
TEST_F(NotificationsUiTest, TheFirstPageAsksForTheHistoryBesideTheResyncAndShowsBothAnswersTogether)
{
    // With the switch off, the re-sync withdraws the device.
    const std::string registration = std::string(testsite::CompanionRoutes::kServletPrefix) + "/CustomerLogout";
    ASSERT_FALSE(user()->switchIsOn);
    site.companion().setHistory("jdoe", history(3));
    site.hold("POST", registration);
    open();
    ASSERT_TRUE(UiDriver::waitUntil([&] { return site.heldAnswers("POST", registration) == 1; }));
    ASSERT_TRUE(waitForHistoryCalls(1)) << "asked while the re-sync is still out";
    QTest::qWait(100);
    EXPECT_EQ(list->tableView->numberOfRows(0), 0) << "the page waits for the re-sync's word";
    EXPECT_TRUE(list->isLoadingFirstPage());
    site.release("POST", registration);
    ASSERT_TRUE(waitRows(3));
    EXPECT_TRUE(UiDriver::findByText(window.get(), QStringLiteral("Printer 0")));
    ASSERT_TRUE(waitIdle());
    window.reset();

    site.script("POST", registration, testsite::Reply::empty(404));
    application->setIconBadgeNumber(0);
    open();
    ASSERT_TRUE(UiDriver::waitUntil([&] { return !list->isLoadingFirstPage(); }, 10000));
    EXPECT_TRUE(UiDriver::waitUntil([&] { return pageTitle() == titleOf(EmptyStateApp::addOnIsNotInstalled); }))
        << pageTitle().toStdString();
    EXPECT_EQ(list->tableView->numberOfRows(0), 0);
}

TEST_F(NotificationsUiTest, PagesFollowTheLastRowAndAFailedPageIsAskedForAgain)
{
    site.companion().setHistory("jdoe", history(45));
    open();
    ASSERT_TRUE(waitRows(20));
    ASSERT_TRUE(waitIdle());
    // The next page fails once.
    site.script("GET", kHistoryPath, testsite::Reply::empty(500), 1);
    scrollToRow(19);
    ASSERT_TRUE(waitForHistoryCalls(2)) << historyQueries().size() << " rows " << list->tableView->numberOfRows(0)
                                        << " live " << list->tableView->liveCellCount() << " methods " << companionMethods().size() << " fin " << list->finishedLoadMore << " offset "
                                        << list->tableView->contentOffset();
    EXPECT_TRUE(asks(historyQueries().at(1), 20)) << historyQueries().at(1);
    ASSERT_TRUE(UiDriver::waitUntil([&] { return platform::AlertController::topAlert(window.get()) != nullptr; }));
    EXPECT_EQ(platform::AlertController::topAlert(window.get())->alertTitle(),
              Bundle::localizedString(QStringLiteral("internalServerError")));
    EXPECT_EQ(list->tableView->numberOfRows(0), 20) << "the rows stay";
    ASSERT_TRUE(UiDriver::clickText(window.get(), Bundle::localizedString(QStringLiteral("ok"))));
    ASSERT_TRUE(UiDriver::waitUntil([&] { return !platform::AlertController::topAlert(window.get()); }));

    scrollToRow(0);
    scrollToRow(19);
    ASSERT_TRUE(waitRows(40));
    EXPECT_TRUE(asks(historyQueries().at(2), 20)) << "the failed page again: " << historyQueries().at(2);
    EXPECT_EQ(cell(20) ? cell(20)->labelNotificationName->text() : QString(), QStringLiteral("Printer 20"));
    ASSERT_TRUE(waitIdle());

    scrollToRow(39);
    ASSERT_TRUE(waitRows(45));
    ASSERT_TRUE(waitIdle());
    scrollToRow(44);
    ASSERT_TRUE(waitForHistoryCalls(5));
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(asks(historyQueries().at(4), 60));
    EXPECT_TRUE(list->noNotifications) << "an empty page ends paging";
    scrollToRow(0);
    scrollToRow(44);
    QTest::qWait(100);
    EXPECT_EQ(historyQueries().size(), 5u) << "no page asked for after the end";
    EXPECT_EQ(list->tableView->numberOfRows(0), 45);
}

TEST_F(NotificationsUiTest, APushWhileTheTabIsShownReloadsFromTheFirstPage)
{
    site.companion().setHistory("jdoe", history(3));
    open();
    ASSERT_TRUE(waitForHistoryCalls(2));
    ASSERT_TRUE(waitIdle());
    site.companion().setHistory("jdoe", history(4));
    application->setIconBadgeNumber(1);
    platform::NotificationCenter::defaultCenter().post(QStringLiteral("ReceiveData"));
    ASSERT_TRUE(waitForHistoryCalls(3));
    EXPECT_TRUE(asks(historyQueries().at(2), 0)) << "from the first page";
    ASSERT_TRUE(waitRows(4));
    ASSERT_TRUE(waitForHistoryCalls(4));
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(cell(0)->isTinted());
    EXPECT_FALSE(cell(1)->isTinted());

    tabs->setSelectedIndex(1);
    platform::NotificationCenter::defaultCenter().post(QStringLiteral("ReceiveData"));
    QTest::qWait(100);
    EXPECT_EQ(historyQueries().size(), 4u) << "another tab is shown";
}

// A pull whose answer comes after a newer load began (the tab left and shown again with
// notifications waiting) ends its own spinner, and the list can be pulled again.
TEST_F(NotificationsUiTest, APullOvertakenByAReloadEndsItsSpinnerAndPullingWorksAgain)
{
    site.companion().setHistory("jdoe", history(3));
    open();
    ASSERT_TRUE(waitForHistoryCalls(2));
    ASSERT_TRUE(waitIdle());
    const size_t before = historyQueries().size();
    site.hold("GET", kHistoryPath);
    list->refreshController->pull();
    ASSERT_TRUE(list->refreshController->isRefreshing());
    ASSERT_TRUE(waitForHistoryCalls(before + 1));
    tabs->setSelectedIndex(1);
    application->setIconBadgeNumber(2);
    tabs->setSelectedIndex(0);
    ASSERT_TRUE(waitForHistoryCalls(before + 2)) << "the waiting notifications reload the tab";
    site.release("GET", kHistoryPath);
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(waitRows(3));
    EXPECT_TRUE(UiDriver::waitUntil([&] { return !list->refreshController->isRefreshing(); }))
        << "the overtaken pull's spinner ends with its answer";
    EXPECT_FALSE(list->activityIndicatorView->isAnimating());

    site.companion().setHistory("jdoe", history(4));
    list->refreshController->pull();
    ASSERT_TRUE(waitForHistoryCalls(before + 3)) << "a pull loads again";
    ASSERT_TRUE(waitRows(4));
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(list->refreshController->isRefreshing());
}

TEST_F(NotificationsUiTest, FirstPagesThatBringNoRowsSayWhy)
{
    struct Case {
        const char *what;
        std::optional<testsite::Reply> reply;   // none: the site is gone
        QString alert;
        QString page;
    };
    const Case cases[] = {
        {"the companion refuses", testsite::Reply::json(R"({"error":"Not allowed"})"), QStringLiteral("Not allowed"), QString()},
        {"no notifications", testsite::Reply::json("[]"), QString(), titleOf(EmptyStateApp::noNotifications)},
        {"no companion", testsite::Reply::empty(404), QString(), titleOf(EmptyStateApp::addOnIsNotInstalled)},
        {"no answer", std::nullopt, QString(), titleOf(EmptyStateApp::noInternet)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        site.clearScripts();
        if (c.reply)
            site.script("GET", kHistoryPath, *c.reply);
        else
            storeSite(QStringLiteral("http://127.0.0.1:1"));
        application->setIconBadgeNumber(2);
        open();
        ASSERT_TRUE(UiDriver::waitUntil([&] { return !list->isLoadingFirstPage(); }, 10000));
        EXPECT_EQ(list->tableView->numberOfRows(0), 0);
        if (!c.alert.isEmpty()) {
            ASSERT_TRUE(UiDriver::waitUntil([&] { return platform::AlertController::topAlert(window.get()) != nullptr; }));
            EXPECT_EQ(platform::AlertController::topAlert(window.get())->alertTitle(), c.alert);
            EXPECT_EQ(application->iconBadgeNumber(), 0) << "the badge is cleared";
            EXPECT_TRUE(list->noNotifications);
        } else {
            EXPECT_TRUE(UiDriver::waitUntil([&] { return pageTitle() == c.page; })) << pageTitle().toStdString();
            EXPECT_FALSE(UiDriver::findByText(window.get(), QStringLiteral("Printer 0")));
        }
        if (QString::fromLatin1(c.what) == QStringLiteral("no companion"))
            UiDriver::grab(window.get(), componentPicture(QStringLiteral("notifications-phone-addon")));
        window.reset();
        if (!c.reply)
            storeSite(serverUrl());
    }
}

TEST_F(NotificationsUiTest, ARowOpensItsRequestWithItsPortal)
{
    struct Case {
        int portalId;
        QString expected;
    };
    for (const Case &c : {Case{7, QStringLiteral("7")}, Case{0, QString()}}) {
        SCOPED_TRACE(c.portalId);
        site.companion().setHistory("jdoe", history(3, c.portalId));
        open();
        ASSERT_TRUE(waitRows(3));
        ASSERT_TRUE(waitIdle());
        ASSERT_TRUE(UiDriver::click(cell(1)));
        auto *container = qobject_cast<DetailsNavigationController *>(window->topLayer());
        ASSERT_TRUE(UiDriver::waitUntil([&] {
            container = qobject_cast<DetailsNavigationController *>(window->topLayer());
            return container != nullptr;
        }));
        auto *details = qobject_cast<Details *>(container->topViewController());
        ASSERT_TRUE(details);
        EXPECT_EQ(details->issueKey, QStringLiteral("SD-1"));
        EXPECT_EQ(details->portalId, c.expected);
        EXPECT_FALSE(list->tableView->isRowSelected(IndexPath{0, 1})) << "the phone deselects";
        window.reset();
    }
}

// The whole row is the target: its title, its message, the keyboard on the focused row and a
// screen reader's press on the one list item that names the row by its title and message.
TEST_F(NotificationsUiTest, AnyPartOfARowTheKeyboardAndAScreenReaderOpenItsRequest)
{
    struct Case {
        const char *what;
        std::function<void(NotificationCells *)> act;
    };
    const auto key = [](Qt::Key k) {
        return [k](NotificationCells *row) {
            row->setFocus(Qt::TabFocusReason);
            QTest::keyClick(row, k);
        };
    };
    const std::vector<Case> cases = {
        {"a click on the title", [](NotificationCells *row) { UiDriver::click(row->labelNotificationName); }},
        {"a click on the message", [](NotificationCells *row) { UiDriver::click(row->labelNotificationStatus); }},
        {"Enter", key(Qt::Key_Return)},
        {"Space", key(Qt::Key_Space)},
        {"a screen reader's press",
         [](NotificationCells *row) {
             QAccessibleInterface *item = QAccessible::queryAccessibleInterface(row);
             item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
         }},
    };
    site.companion().setHistory("jdoe", history(3));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        open();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_TRUE(waitRows(3));
        ASSERT_TRUE(waitIdle());
        NotificationCells *row = cell(2);
        ASSERT_TRUE(row);
        QAccessibleInterface *item = QAccessible::queryAccessibleInterface(row);
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_TRUE(item->state().focusable);
        const QString name = item->text(QAccessible::Name);
        EXPECT_TRUE(name.contains(QStringLiteral("Printer 2")) && name.contains(QStringLiteral("Jane commented")))
            << name.toStdString();
        c.act(row);
        DetailsNavigationController *container = nullptr;
        ASSERT_TRUE(UiDriver::waitUntil([&] {
            container = qobject_cast<DetailsNavigationController *>(window->topLayer());
            return container != nullptr;
        }));
        auto *details = qobject_cast<Details *>(container->topViewController());
        ASSERT_TRUE(details);
        EXPECT_EQ(details->issueKey, QStringLiteral("SD-2"));
        QTest::qWait(50);
        int opened = 0;
        for (platform::ViewController *layer : window->layers())
            opened += qobject_cast<DetailsNavigationController *>(layer) != nullptr;
        EXPECT_EQ(opened, 1) << "the request opened more than once";
        window.reset();
    }
}

// The sample data's own history, as the demo user meets it: each row opens a request the site
// has, which loads on its screen.
TEST_F(NotificationsUiTest, TheSampleHistoryOpensRequestsOfTheSite)
{
    signInToServer(QStringLiteral("JIRAUSER10100"));
    const struct {
        int row;
        const char *key;
    } cases[] = {{0, "DESK-1"}, {1, "SD-12"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        open();
        ASSERT_TRUE(waitRows(2));
        ASSERT_TRUE(waitIdle());
        ASSERT_TRUE(UiDriver::click(cell(c.row)->labelNotificationName));
        Details *details = nullptr;
        ASSERT_TRUE(UiDriver::waitUntil([&] {
            auto *container = qobject_cast<DetailsNavigationController *>(window->topLayer());
            details = container ? qobject_cast<Details *>(container->topViewController()) : nullptr;
            return details && details->navigationItem()->title() == QLatin1String(c.key);
        })) << UiDriver::visibleTexts(window.get()).join(u'|').toStdString();
        window.reset();
    }
}

TEST_F(NotificationsUiTest, OnATabletTheFirstRowsRequestShowsBesideTheList)
{
    site.companion().setHistory("jdoe", "[{\"notificationTitle\":\"No request\"}]");
    open(true, 1024);
    ASSERT_TRUE(waitRows(1));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(split->secondaryViewController(), nullptr) << "a row without a request opens nothing";
    EXPECT_FALSE(UiDriver::click(cell(0)) && split->secondaryViewController());
    window.reset();

    site.companion().setHistory("jdoe", history(6));
    open(true, 1024);
    ASSERT_TRUE(waitRows(6));
    ASSERT_TRUE(waitIdle());
    auto *container = qobject_cast<DetailsNavigationController *>(split->secondaryViewController());
    ASSERT_TRUE(container);
    EXPECT_EQ(qobject_cast<Details *>(container->topViewController())->issueKey, QStringLiteral("SD-0"));
    EXPECT_TRUE(list->tableView->isRowSelected(IndexPath{0, 0}));
    ASSERT_TRUE(UiDriver::click(cell(2)));
    container = qobject_cast<DetailsNavigationController *>(split->secondaryViewController());
    ASSERT_TRUE(container);
    EXPECT_EQ(qobject_cast<Details *>(container->topViewController())->issueKey, QStringLiteral("SD-2"));
    UiDriver::grab(window.get(), componentPicture(QStringLiteral("notifications-tablet")));
}

// A push reloads the list, but never replaces the request beside it while its comment box
// holds typed text: the screen, its box and the text stay. Without it the first row's request
// takes the column again.
TEST_F(NotificationsUiTest, APushOnATabletNeverReplacesARequestWithTypedText)
{
    site.companion().setHistory("jdoe", history(3));
    open(true, 1024);
    ASSERT_TRUE(waitRows(3));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(UiDriver::click(cell(2)));
    auto *container = qobject_cast<DetailsNavigationController *>(split->secondaryViewController());
    ASSERT_TRUE(container);
    QPointer<Details> shown = qobject_cast<Details *>(container->topViewController());
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->issueKey, QStringLiteral("SD-2"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->isViewLoaded() && shown->view()->isVisible(); }, 5000));
    shown->showCommentBox();
    ASSERT_TRUE(shown->viewComment);
    ASSERT_TRUE(UiDriver::type(shown->viewComment->commentTextView(), QStringLiteral("Half a thought")));

    site.companion().setHistory("jdoe", history(4));
    const std::size_t before = historyQueries().size();
    platform::NotificationCenter::defaultCenter().post(QStringLiteral("ReceiveData"));
    ASSERT_TRUE(waitForHistoryCalls(before + 1));
    ASSERT_TRUE(waitRows(4));
    ASSERT_TRUE(waitIdle());
    QTest::qWait(50);
    ASSERT_TRUE(shown) << "the request with typed text stays beside the list";
    EXPECT_EQ(split->secondaryViewController(), container);
    EXPECT_EQ(shown->viewComment->commentTextView()->toPlainText(), QStringLiteral("Half a thought"));
}

TEST_F(NotificationsUiTest, DatesReadInTheInterfaceLanguage)
{
    services->defaults().setString(QStringLiteral("currentLanguage"), QStringLiteral("DE"));
    Bundle::setLanguage(QStringLiteral("de"));
    site.companion().setHistory("jdoe", history(2));
    open();
    ASSERT_TRUE(waitRows(2));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(cell(0)->labelNotificationCreatedDate->text(), QStringLiteral("vor 1 Stunde"));
    EXPECT_EQ(cell(1)->labelNotificationCreatedDate->text(), QStringLiteral("vor 2 Stunden"));
    UiDriver::grab(window.get(), componentPicture(QStringLiteral("notifications-phone-de")));
    Bundle::setLanguage(QString());
}
