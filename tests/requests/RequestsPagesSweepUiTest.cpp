#include "session/RestSiteTest.h"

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
#include "requests/Requests.h"
#include "requests/RequestsCells.h"
#include "requests/RequestsStoryboard.h"
#include "session/ConfigurationEmptyState.h"
#include "session/RequestWrite.h"
#include "session/RequestWrites.h"
#include "site/Bundle.h"
#include "support/UiDriver.h"

#include <QLabel>
#include <QTest>

// The requests tab's pages, of its requests and of the approvals waiting for the user: each way the list is asked for (its first page, the next one as
// the last row shows, the button of an empty or failed page, a failed next page asked again,
// a pull, a reload while the first page is on its way) asks the site for the page it
// promises, and the list shows the answer to the newest ask.
namespace {

const char *kRequestsPagesModels = "/rest/servicedesk/1/customer/models";

// A page of ten requests "SD-<from>"...
std::string requestsPagesElements(int from, int count)
{
    std::string out = "[";
    for (int i = 0; i < count; ++i)
        out += std::string(i ? "," : "") + R"({"key":"SD-)" + std::to_string(from + i) + R"(","summary":"Printer )"
               + std::to_string(from + i)
               + R"(","reporterDisplayName":"Jane Doe","status":"Waiting for support","portalBaseUrl":"/servicedesk/customer/portal/7"})";
    return out + "]";
}

testsite::Reply requestsPagesReply(int from, int count, int totalPages, int selectedPage,
                                   const std::string &filter = "allReqFilter")
{
    return testsite::Reply::json(R"({"user":{"approvalsCount":0},")" + filter + R"(":{"requests":)" + requestsPagesElements(from, count)
                                 + R"(,"totalPages":)" + std::to_string(totalPages) + R"(,"selectedPage":)"
                                 + std::to_string(selectedPage) + "}}");
}

enum class RequestsPagesWay {
    FirstPage,
    NextPage,
    EmptyThenItsButton,
    FailedFirstThenItsButton,
    FailedNextThenTheLastRowAgain,
    PullAfterANextPage,
    EmptyAfterANextPageThenItsButton,
    ReloadDuringTheFirstPage,
    ReloadDuringANextPage,
    ApprovalsEmptyThenItsButton,
    ApprovalsNextPage,
};

struct RequestsPagesCase {
    const char *name;
    RequestsPagesWay way;
    // The page each ask of the list named, in order.
    std::vector<int> pagesAsked;
    // The first row shown at the end ("" for the empty page).
    QString firstRow;
    int rows;
};

void PrintTo(const RequestsPagesCase &c, std::ostream *out) { *out << c.name; }

const RequestsPagesCase kRequestsPagesCases[] = {
    {"FirstPage", RequestsPagesWay::FirstPage, {1}, QStringLiteral("Printer 0"), 10},
    {"NextPage", RequestsPagesWay::NextPage, {1, 2}, QStringLiteral("Printer 0"), 20},
    {"EmptyThenItsButton", RequestsPagesWay::EmptyThenItsButton, {1, 1}, QStringLiteral("Printer 0"), 10},
    {"FailedFirstThenItsButton", RequestsPagesWay::FailedFirstThenItsButton, {1, 1}, QStringLiteral("Printer 0"), 10},
    {"FailedNextThenTheLastRowAgain", RequestsPagesWay::FailedNextThenTheLastRowAgain, {1, 2, 2}, QStringLiteral("Printer 0"), 20},
    {"PullAfterANextPage", RequestsPagesWay::PullAfterANextPage, {1, 2, 1}, QStringLiteral("Printer 100"), 10},
    {"EmptyAfterANextPageThenItsButton", RequestsPagesWay::EmptyAfterANextPageThenItsButton, {1, 2, 1, 1},
     QStringLiteral("Printer 100"), 10},
    {"ReloadDuringTheFirstPage", RequestsPagesWay::ReloadDuringTheFirstPage, {1, 1}, QStringLiteral("Printer 100"), 10},
    {"ReloadDuringANextPage", RequestsPagesWay::ReloadDuringANextPage, {1, 2, 1}, QStringLiteral("Printer 100"), 10},
    {"ApprovalsEmptyThenItsButton", RequestsPagesWay::ApprovalsEmptyThenItsButton, {1, 1, 1}, QStringLiteral("Printer 100"), 10},
    {"ApprovalsNextPage", RequestsPagesWay::ApprovalsNextPage, {1, 1, 2}, QStringLiteral("Printer 100"), 20},
};

class RequestsPagesSweep : public RestSiteTest, public testing::WithParamInterface<RequestsPagesCase> {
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
    }

    void TearDown() override
    {
        window.reset();
        application.reset();
        platform::Device::setIdiomOverride(std::nullopt);
        RestSiteTest::TearDown();
    }

    void open()
    {
        auto *tabs = new platform::TabBarController;
        tabs->setViewControllers({application->screens().instantiate(QStringLiteral("requestsTab")), new platform::ViewController});
        window = std::make_unique<platform::Window>();
        window->resize(390, 760);
        window->setRootViewController(tabs);
        tabs->setSelectedIndex(0);
        window->show();
        auto *split = qobject_cast<platform::SplitViewController *>(tabs->viewControllers().first());
        auto *navigation = split ? qobject_cast<platform::NavigationController *>(split->primaryViewController()) : nullptr;
        list = navigation ? qobject_cast<Requests *>(navigation->topViewController()) : nullptr;
    }

    std::vector<int> pagesAsked() const
    {
        std::vector<int> pages;
        for (const auto &r : site.requestsTo(kRequestsPagesModels)) {
            const platform::Json body = platform::Json::parse(QByteArray::fromStdString(r.body));
            const platform::Json options = body["options"];
            const char *filter = options.contains("approvalListFilter") ? "approvalListFilter" : "allReqFilter";
            pages.push_back(int(options[filter]["selectedPage"].intValue()));
        }
        return pages;
    }
    bool waitAsks(size_t n) { return UiDriver::waitUntil([&] { return pagesAsked().size() >= n; }, 10000); }
    bool waitIdle()
    {
        return UiDriver::waitUntil([&] { return list && !list->isLoading() && list->finishedLoadMore; }, 10000);
    }
    bool waitRows(int n) { return UiDriver::waitUntil([&] { return list->tableView->numberOfRows(0) == n; }, 10000); }
    void scrollToRow(int row)
    {
        platform::TableView *table = list->tableView;
        for (int pass = 0; pass < 3; ++pass) {
            const QRect rect = table->rectForRow({0, row});
            table->setContentOffset(qMax(0, rect.bottom() + 1 - table->viewport()->height()));
            QCoreApplication::processEvents();
        }
    }
    // The button of the page that stands for the list (empty or failed), as the user taps it.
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
    bool dismissAlert()
    {
        if (!UiDriver::waitUntil([&] { return platform::AlertController::topAlert(window.get()) != nullptr; }))
            return false;
        platform::AlertController *alert = platform::AlertController::topAlert(window.get());
        return alert->triggerAction(alert->actions().first())
               && UiDriver::waitUntil([&] { return platform::AlertController::topAlert(window.get()) == nullptr; });
    }
    // The first row as the user scrolled back up sees it.
    QString firstRow() const
    {
        list->tableView->setContentOffset(0);
        QCoreApplication::processEvents();
        auto *cell = qobject_cast<RequestsCells *>(list->tableView->cellForRow({0, 0}));
        return list->tableView->numberOfRows(0) > 0 && cell ? cell->labelTitleRequests->text() : QString();
    }
    // A request the user created on another screen: the list lists again from the top.
    static void createdElsewhere()
    {
        RequestWrites *writes = RequestWrites::session();
        ASSERT_NE(writes, nullptr);
        writes->end(writes->begin(QString(), RequestWrites::Kind::Creation), true);
    }
    void script(const testsite::Reply &reply) { site.script("POST", kRequestsPagesModels, reply, 1); }

    std::unique_ptr<platform::Application> application;
    std::unique_ptr<platform::Window> window;
    Requests *list = nullptr;
};

TEST_P(RequestsPagesSweep, EachAskNamesThePageItPromisesAndTheNewestAnswerShows)
{
    const RequestsPagesCase &c = GetParam();
    const testsite::Reply failed = testsite::Reply::empty(500);
    switch (c.way) {
    case RequestsPagesWay::FirstPage:
        script(requestsPagesReply(0, 10, 3, 1));
        open();
        break;
    case RequestsPagesWay::NextPage:
    case RequestsPagesWay::PullAfterANextPage:
    case RequestsPagesWay::EmptyAfterANextPageThenItsButton:
        script(requestsPagesReply(0, 10, 3, 1));
        script(requestsPagesReply(10, 10, 3, 2));
        open();
        ASSERT_TRUE(waitRows(10));
        ASSERT_TRUE(waitIdle());
        scrollToRow(9);
        ASSERT_TRUE(waitRows(20));
        ASSERT_TRUE(waitIdle());
        if (c.way == RequestsPagesWay::PullAfterANextPage) {
            script(requestsPagesReply(100, 10, 2, 1));
            list->refreshController->pull();
        } else if (c.way == RequestsPagesWay::EmptyAfterANextPageThenItsButton) {
            // The list chosen anew has nothing, until its page's button asks again.
            script(testsite::Reply::json(R"({"allReqFilter":{"requests":[],"totalPages":0,"selectedPage":1}})"));
            script(requestsPagesReply(100, 10, 2, 1));
            list->reloadForChoice();
            ASSERT_TRUE(waitAsks(3));
            ASSERT_TRUE(waitIdle());
            ASSERT_TRUE(tapPageButton());
        }
        break;
    case RequestsPagesWay::EmptyThenItsButton:
    case RequestsPagesWay::FailedFirstThenItsButton:
        script(c.way == RequestsPagesWay::EmptyThenItsButton
                   ? testsite::Reply::json(R"({"allReqFilter":{"requests":[],"totalPages":0,"selectedPage":1}})")
                   : failed);
        script(requestsPagesReply(0, 10, 3, 1));
        open();
        ASSERT_TRUE(waitAsks(1));
        ASSERT_TRUE(waitIdle());
        ASSERT_TRUE(tapPageButton());
        break;
    case RequestsPagesWay::FailedNextThenTheLastRowAgain:
        script(requestsPagesReply(0, 10, 3, 1));
        script(failed);
        script(requestsPagesReply(10, 10, 3, 2));
        open();
        ASSERT_TRUE(waitRows(10));
        ASSERT_TRUE(waitIdle());
        scrollToRow(9);
        ASSERT_TRUE(dismissAlert());
        ASSERT_TRUE(waitIdle());
        scrollToRow(0);
        scrollToRow(9);
        break;
    case RequestsPagesWay::ReloadDuringTheFirstPage:
        // The first page's answer comes after the reload's.
        site.script("POST", kRequestsPagesModels, requestsPagesReply(0, 10, 3, 1).withDelay(700), 1);
        script(requestsPagesReply(100, 10, 3, 1));
        open();
        ASSERT_TRUE(waitAsks(1));
        createdElsewhere();
        ASSERT_TRUE(waitAsks(2));
        QTest::qWait(900);
        break;
    case RequestsPagesWay::ReloadDuringANextPage:
        // The next page of the list the reload replaces comes after the reload's answer.
        script(requestsPagesReply(0, 10, 3, 1));
        site.script("POST", kRequestsPagesModels, requestsPagesReply(10, 10, 3, 2).withDelay(700), 1);
        // One page, so that only the stale page could add rows to it.
        script(requestsPagesReply(100, 10, 1, 1));
        open();
        ASSERT_TRUE(waitRows(10));
        ASSERT_TRUE(waitIdle());
        scrollToRow(9);
        ASSERT_TRUE(waitAsks(2));
        createdElsewhere();
        ASSERT_TRUE(waitAsks(3));
        QTest::qWait(900);
        break;
    case RequestsPagesWay::ApprovalsEmptyThenItsButton:
    case RequestsPagesWay::ApprovalsNextPage:
        // The approvals waiting for the user, chosen as the list-type menu chooses them.
        script(requestsPagesReply(0, 10, 3, 1));
        if (c.way == RequestsPagesWay::ApprovalsEmptyThenItsButton) {
            script(testsite::Reply::json(R"({"approvalListFilter":{"requests":[],"totalPages":0,"selectedPage":1}})"));
            script(requestsPagesReply(100, 10, 2, 1, "approvalListFilter"));
        } else {
            script(requestsPagesReply(100, 10, 2, 1, "approvalListFilter"));
            script(requestsPagesReply(110, 10, 2, 2, "approvalListFilter"));
        }
        open();
        ASSERT_TRUE(waitRows(10));
        ASSERT_TRUE(waitIdle());
        list->resetFiltersForApprovals();
        list->reloadForChoice();
        ASSERT_TRUE(waitAsks(2));
        ASSERT_TRUE(waitIdle());
        if (c.way == RequestsPagesWay::ApprovalsEmptyThenItsButton) {
            ASSERT_TRUE(tapPageButton());
        } else {
            ASSERT_TRUE(waitRows(10));
            scrollToRow(9);
        }
        break;
    }
    ASSERT_TRUE(waitAsks(c.pagesAsked.size()));
    ASSERT_TRUE(waitRows(c.rows)) << list->tableView->numberOfRows(0) << " rows, " << pagesAsked().size() << " asks";
    ASSERT_TRUE(waitIdle());
    QTest::qWait(50);
    EXPECT_EQ(pagesAsked(), c.pagesAsked);
    EXPECT_EQ(firstRow(), c.firstRow);
    EXPECT_EQ(list->tableView->numberOfRows(0), c.rows);
    EXPECT_FALSE(list->activityIndicatorView->isAnimating());
}

INSTANTIATE_TEST_SUITE_P(EveryWay, RequestsPagesSweep, testing::ValuesIn(kRequestsPagesCases),
                         [](const testing::TestParamInfo<RequestsPagesCase> &info) { return std::string(info.param.name); });

} // namespace
