#include "CompanionSiteTest.h"

#include "details/DetailsNavigationController.h"
#include "notifications/NotificationCells.h"
#include "notifications/NotificationStoryboard.h"
#include "notifications/Notifications.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/EmptyStatePage.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/SplitViewController.h"
#include "platform/ui/StatefulButton.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "site/Bundle.h"
#include "support/UiDriver.h"

#include <QLabel>
#include <QTest>

// The notifications tab's pages: each way the list is asked for (its first page, the next one
// as the last row shows, the button of an empty or failed page, a pull, a push while the
// first page or a next page is on its way) asks for the offset it promises, the list shows
// the answer to the newest ask, and the notifications that came since the list was last
// seen are marked new, a push's among them.
namespace {

const char *kNotificationsPagesHistory = "/plugins/servlet/tulmec/NotificationsHistory";

enum class NotificationsPagesWay {
    FirstPage,
    NextPage,
    EmptyThenItsButton,
    FailedFirstThenItsButton,
    PullAfterANextPage,
    PushDuringTheFirstPage,
    PushDuringANextPage,
};

struct NotificationsPagesCase {
    const char *name;
    NotificationsPagesWay way;
    // The offsets the history calls asked for, in order.
    std::vector<int> offsets;
    int rows;
    // How many rows, from the top, are marked new.
    int marked;
};

void PrintTo(const NotificationsPagesCase &c, std::ostream *out) { *out << c.name; }

const NotificationsPagesCase kNotificationsPagesCases[] = {
    {"FirstPage", NotificationsPagesWay::FirstPage, {0}, 20, 0},
    {"NextPage", NotificationsPagesWay::NextPage, {0, 20}, 25, 0},
    {"EmptyThenItsButton", NotificationsPagesWay::EmptyThenItsButton, {0, 0}, 20, 0},
    {"FailedFirstThenItsButton", NotificationsPagesWay::FailedFirstThenItsButton, {0, 0}, 20, 0},
    {"PullAfterANextPage", NotificationsPagesWay::PullAfterANextPage, {0, 20, 40, 0}, 20, 0},
    {"PushDuringTheFirstPage", NotificationsPagesWay::PushDuringTheFirstPage, {0, 0}, 20, 1},
    {"PushDuringANextPage", NotificationsPagesWay::PushDuringANextPage, {0, 20, 0}, 20, 1},
};

class NotificationsPagesSweep : public CompanionSiteTest, public testing::WithParamInterface<NotificationsPagesCase> {
protected:
    void SetUp() override
    {
        CompanionSiteTest::SetUp();
        platform::Animations::setEnabled(false);
        Bundle::setLanguage(QStringLiteral("en"));
        platform::Device::setIdiomOverride(platform::Device::Idiom::Phone);
        signInToServer();
        storeToken(QStringLiteral("tok1"));
        application = std::make_unique<platform::Application>();
        NotificationStoryboard::registerScreens(application->screens(), [] {});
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

    // n notifications "<title> 0"..., newest first.
    std::string history(int n, const std::string &title = "Printer")
    {
        std::string out = "[";
        const qint64 nowMs = services->clock().now().toMSecsSinceEpoch();
        for (int i = 0; i < n; ++i)
            out += (i ? "," : "") + std::string(R"({"issueKey":"SD-)") + std::to_string(i) + R"(","notificationTitle":")"
                   + title + " " + std::to_string(i)
                   + R"(","notificationMessage":"Jane commented on the request","portalId":7,"notificationDate":)"
                   + std::to_string(nowMs - (i + 1) * 3600000LL) + "}";
        return out + "]";
    }

    void open()
    {
        auto *tabs = new platform::TabBarController;
        tabs->setViewControllers({application->screens().instantiate(QStringLiteral("notificationsTab")), new platform::ViewController});
        window = std::make_unique<platform::Window>();
        window->resize(390, 760);
        window->setRootViewController(tabs);
        tabs->setSelectedIndex(0);
        window->show();
        auto *split = qobject_cast<platform::SplitViewController *>(tabs->viewControllers().first());
        auto *navigation = split ? qobject_cast<platform::NavigationController *>(split->primaryViewController()) : nullptr;
        list = navigation ? qobject_cast<Notifications *>(navigation->topViewController()) : nullptr;
        ASSERT_TRUE(list);
    }

    std::vector<int> offsets() const
    {
        std::vector<int> out;
        for (const auto &r : site.requestsTo(kNotificationsPagesHistory)) {
            const auto at = r.query.find("offset=");
            out.push_back(at == std::string::npos ? -1 : std::stoi(r.query.substr(at + 7)));
        }
        return out;
    }
    bool waitAsks(size_t n) { return UiDriver::waitUntil([&] { return offsets().size() >= n; }, 10000); }
    bool waitIdle()
    {
        return UiDriver::waitUntil([&] { return !list->isLoadingFirstPage() && list->finishedLoadMore; }, 10000);
    }
    bool waitRows(int n) { return UiDriver::waitUntil([&] { return list->tableView->numberOfRows(0) == n; }, 10000); }
    NotificationCells *cell(int row) const
    {
        return qobject_cast<NotificationCells *>(list->tableView->cellForRow({0, row}));
    }
    void scrollToRow(int row)
    {
        platform::TableView *table = list->tableView;
        for (int pass = 0; pass < 4; ++pass) {
            const QRect rect = table->rectForRow({0, row});
            table->setContentOffset(qMax(0, rect.bottom() + 1 - table->viewport()->height()));
            QCoreApplication::processEvents();
        }
    }
    bool tapPageButton()
    {
        platform::EmptyStatePage *page = nullptr;
        if (!UiDriver::waitUntil([&] {
                page = platform::EmptyStatePage::of(list->tableView);
                return page && page->isVisible() && page->button() && page->button()->isVisible();
            }))
            return false;
        EXPECT_EQ(page->button()->title(), Bundle::localized(QStringLiteral("tapAgain")));
        return UiDriver::click(page->button());
    }
    // A push while the tab is in front, as the shell hands it on: the badge, then the word.
    void push()
    {
        application->setIconBadgeNumber(application->iconBadgeNumber() + 1);
        platform::NotificationCenter::defaultCenter().post(QStringLiteral("ReceiveData"));
    }
    int markedFromTheTop()
    {
        list->tableView->setContentOffset(0);
        QCoreApplication::processEvents();
        int marked = 0;
        while (marked < list->tableView->numberOfRows(0) && cell(marked) && cell(marked)->isTinted())
            ++marked;
        return marked;
    }

    std::unique_ptr<platform::Application> application;
    std::unique_ptr<platform::Window> window;
    Notifications *list = nullptr;
};

TEST_P(NotificationsPagesSweep, EachAskNamesTheOffsetItPromisesAndTheReloadMarksWhatIsNew)
{
    const NotificationsPagesCase &c = GetParam();
    application->setIconBadgeNumber(0);
    switch (c.way) {
    case NotificationsPagesWay::FirstPage:
        site.companion().setHistory("jdoe", history(25));
        open();
        break;
    case NotificationsPagesWay::NextPage:
    case NotificationsPagesWay::PullAfterANextPage:
        site.companion().setHistory("jdoe", history(25));
        open();
        ASSERT_TRUE(waitRows(20));
        ASSERT_TRUE(waitIdle());
        scrollToRow(19);
        ASSERT_TRUE(waitRows(25));
        ASSERT_TRUE(waitIdle());
        if (c.way == NotificationsPagesWay::PullAfterANextPage) {
            // The last row shown asks for the end of the list; the pull starts again at the top.
            scrollToRow(24);
            ASSERT_TRUE(waitAsks(3));
            ASSERT_TRUE(waitIdle());
            site.companion().setHistory("jdoe", history(30));
            list->tableView->setContentOffset(0);
            list->refreshController->pull();
        }
        break;
    case NotificationsPagesWay::EmptyThenItsButton:
    case NotificationsPagesWay::FailedFirstThenItsButton:
        site.companion().setHistory("jdoe", c.way == NotificationsPagesWay::EmptyThenItsButton ? history(0) : history(25));
        if (c.way == NotificationsPagesWay::FailedFirstThenItsButton)
            site.script("GET", kNotificationsPagesHistory, testsite::Reply::empty(500), 1);
        open();
        ASSERT_TRUE(waitAsks(1));
        ASSERT_TRUE(waitIdle());
        site.companion().setHistory("jdoe", history(25));
        ASSERT_TRUE(tapPageButton());
        break;
    case NotificationsPagesWay::PushDuringTheFirstPage:
        site.companion().setHistory("jdoe", history(25));
        site.hold("GET", kNotificationsPagesHistory);
        open();
        ASSERT_TRUE(UiDriver::waitUntil([&] { return site.heldAnswers("GET", kNotificationsPagesHistory) == 1; }));
        site.companion().setHistory("jdoe", history(26));
        push();
        site.release("GET", kNotificationsPagesHistory);
        break;
    case NotificationsPagesWay::PushDuringANextPage:
        site.companion().setHistory("jdoe", history(25));
        open();
        ASSERT_TRUE(waitRows(20));
        ASSERT_TRUE(waitIdle());
        // The next page of the list the push replaces comes after the push's first page.
        site.script("GET", kNotificationsPagesHistory, testsite::Reply::json(history(5, "Stale")).withDelay(700), 1);
        scrollToRow(19);
        ASSERT_TRUE(waitAsks(2));
        site.companion().setHistory("jdoe", history(26));
        push();
        ASSERT_TRUE(waitAsks(3));
        QTest::qWait(900);
        break;
    }
    ASSERT_TRUE(waitAsks(c.offsets.size()));
    ASSERT_TRUE(waitRows(c.rows)) << list->tableView->numberOfRows(0);
    ASSERT_TRUE(waitIdle());
    QTest::qWait(50);
    std::vector<int> asked = offsets();
    asked.resize(std::min(asked.size(), c.offsets.size()));
    EXPECT_EQ(asked, c.offsets);
    EXPECT_EQ(list->tableView->numberOfRows(0), c.rows);
    EXPECT_FALSE(UiDriver::findByText(window.get(), QStringLiteral("Stale 0"))) << "no row of a page of a replaced list";
    EXPECT_EQ(markedFromTheTop(), c.marked);
    EXPECT_EQ(application->iconBadgeNumber(), 0) << "what the list shows is seen";
    EXPECT_FALSE(list->activityIndicatorView->isAnimating());
}

INSTANTIATE_TEST_SUITE_P(EveryWay, NotificationsPagesSweep, testing::ValuesIn(kNotificationsPagesCases),
                         [](const testing::TestParamInfo<NotificationsPagesCase> &info) { return std::string(info.param.name); });

} // namespace
