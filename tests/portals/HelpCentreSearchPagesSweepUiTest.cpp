#include "PortalsScreenTest.h"

#include "platform/ui/ActivityIndicator.h"
#include "portals/KnowledgeBaseTableCell.h"
#include "portals/PortalSearchResults.h"
#include "ui/SearchFailureLine.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>

#include <string>
#include <vector>

using testsite::Reply;

// The help centre's search and its pages of articles: each way the list is asked for (the
// first page of a text, the next one as the last row shows, an empty answer, the button of
// a failed first page, the last row shown again after a failed next page, a new text while
// the first page is on its way, a new text after a next page) asks the site for the page it
// promises, of the text on screen, and the list shows the answer to the newest ask.
namespace {

const char *kSearchPagesArticles = "/rest/servicedesk/knowledgebase/latest/articles/shared/search";
const char *kSearchPagesRequestTypes = "/rest/servicedesk/search/1/search/request-type";

// A server answer of `count` articles numbered from `first`, out of `total`.
std::string searchPagesArticles(int first, int count, int total)
{
    std::string results;
    for (int i = first; i < first + count; ++i)
        results += (results.empty() ? "" : ",") + std::string(R"({"id":)") + std::to_string(i) + R"(,"title":"Article )"
                   + std::to_string(i) + R"(","portalName":"IT Support"})";
    return R"({"total":)" + std::to_string(total) + R"(,"results":[)" + results + "]}";
}

enum class SearchPagesWay {
    FirstPage,
    NextPage,
    EmptyResult,
    FailedFirstThenItsButton,
    FailedNextThenTheLastRowAgain,
    NewTextDuringTheFirstPage,
    NewTextAfterANextPage,
};

struct SearchPagesCase {
    const char *name;
    SearchPagesWay way;
    // What each ask of the articles carried, in order.
    std::vector<std::string> asked;
    // The first and last article listed at the end ("" for none), and how many.
    QString firstRow;
    QString lastRow;
    int rows;
};

void PrintTo(const SearchPagesCase &c, std::ostream *out) { *out << c.name; }

std::string searchPagesQuery(int page, const char *text)
{
    return "resultsPerPage=20&pageNumber=" + std::to_string(page) + "&query=" + text;
}

const std::vector<SearchPagesCase> kSearchPagesCases = {
    {"FirstPage", SearchPagesWay::FirstPage, {searchPagesQuery(1, "a")}, QStringLiteral("Article 1"), QStringLiteral("Article 20"), 20},
    {"NextPage", SearchPagesWay::NextPage, {searchPagesQuery(1, "a"), searchPagesQuery(2, "a")}, QStringLiteral("Article 1"),
     QStringLiteral("Article 40"), 40},
    {"EmptyResult", SearchPagesWay::EmptyResult, {searchPagesQuery(1, "a")}, QString(), QString(), 0},
    {"FailedFirstThenItsButton", SearchPagesWay::FailedFirstThenItsButton, {searchPagesQuery(1, "a"), searchPagesQuery(1, "a")},
     QStringLiteral("Article 1"), QStringLiteral("Article 20"), 20},
    {"FailedNextThenTheLastRowAgain", SearchPagesWay::FailedNextThenTheLastRowAgain,
     {searchPagesQuery(1, "a"), searchPagesQuery(2, "a"), searchPagesQuery(2, "a")}, QStringLiteral("Article 1"),
     QStringLiteral("Article 40"), 40},
    {"NewTextDuringTheFirstPage", SearchPagesWay::NewTextDuringTheFirstPage, {searchPagesQuery(1, "a"), searchPagesQuery(1, "ab")},
     QStringLiteral("Article 101"), QStringLiteral("Article 120"), 20},
    {"NewTextAfterANextPage", SearchPagesWay::NewTextAfterANextPage,
     {searchPagesQuery(1, "a"), searchPagesQuery(2, "a"), searchPagesQuery(1, "ab"), searchPagesQuery(2, "ab")},
     QStringLiteral("Article 101"), QStringLiteral("Article 140"), 40},
};

} // namespace

// The search pushed over a screen of the home tab on a phone-sized window, against the fake
// site with a live session and the test's clock.
class HelpCentreSearchPagesSweep : public PortalsScreenTest, public ::testing::WithParamInterface<SearchPagesCase> {
protected:
    void showSearch()
    {
        opener = new platform::ViewController;
        nav = new platform::NavigationController(opener);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        results = qobject_cast<PortalSearchResults *>(app->screens().instantiate(QStringLiteral("portalSearchResults")));
        ASSERT_NE(results, nullptr);
        results->parentUIViewController = opener;
        QObject::connect(results, &PortalSearchResults::searchFinished, &context, [this] { ++searches; });
        QObject::connect(results, &PortalSearchResults::pageFinished, &context, [this] { ++pages; });
        nav->pushViewController(results, false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return results->searchBar && results->searchBar->isVisible(); }));
    }

    // Types the text key by key and lets the pause pass; waits for the search's end unless
    // its answer is held.
    void type(const QString &text, bool wait = true)
    {
        for (const QChar key : text) {
            ASSERT_TRUE(UiDriver::type(results->searchBar, QString(key)));
            services->clock().advance(100);
        }
        const int before = searches;
        const std::size_t asked = site.requestsTo(kSearchPagesArticles).size();
        services->clock().advance(PortalSearchResults::debounceMs);
        ASSERT_TRUE(QTest::qWaitFor([&] { return site.requestsTo(kSearchPagesArticles).size() > asked; }, 10000));
        if (wait)
            ASSERT_TRUE(QTest::qWaitFor([&] { return searches > before; }, 10000));
    }

    // The articles as listed, read off their rows.
    QStringList articleTitles() const
    {
        QStringList titles;
        for (int row = 0; row < results->tableView->numberOfRows(1); ++row) {
            results->tableView->scrollToRow({1, row}, platform::TableView::ScrollPosition::None);
            auto *cell = qobject_cast<KnowledgeBaseTableCell *>(results->tableView->cellForRow({1, row}));
            titles.append(cell ? cell->kbLinkLabel->text() : QStringLiteral("<no cell>"));
        }
        return titles;
    }

    // Brings the last article into view, which is what asks for a next page; waits for
    // that page's end when one was asked.
    void showLastArticle()
    {
        const int before = pages;
        const std::size_t asked = site.requestsTo(kSearchPagesArticles).size();
        // Up to the first article and down again: the list offers no request types.
        const int rows = results->tableView->numberOfRows(1);
        if (rows > 0) {
            results->tableView->scrollToRow({1, 0}, platform::TableView::ScrollPosition::Top);
            QTest::qWait(20);
            results->tableView->scrollToRow({1, rows - 1}, platform::TableView::ScrollPosition::Bottom);
        }
        // A page asked for shows as on its way, or has already ended.
        if (QTest::qWaitFor([&] { return results->isLoadingMore() || pages > before; }, 300))
            ASSERT_TRUE(QTest::qWaitFor([&] { return pages > before; }, 10000));
        ASSERT_TRUE(pages > before || site.requestsTo(kSearchPagesArticles).size() == asked);
    }

    platform::ViewController *opener = nullptr;
    platform::NavigationController *nav = nullptr;
    PortalSearchResults *results = nullptr;
    int searches = 0;
    int pages = 0;
};

TEST_P(HelpCentreSearchPagesSweep, EachAskNamesThePageItPromisesAndTheNewestAnswerIsShown)
{
    const SearchPagesCase &c = GetParam();
    signIn();
    site.script("GET", kSearchPagesRequestTypes, Reply::json(R"({"requestTypes":[]})"));
    const auto answer = [this](int first, int count, int total) {
        site.script("GET", kSearchPagesArticles, Reply::json(searchPagesArticles(first, count, total)), 1);
    };
    showSearch();
    switch (c.way) {
    case SearchPagesWay::FirstPage:
        answer(1, 20, 40);
        type(QStringLiteral("a"));
        break;
    case SearchPagesWay::NextPage:
        answer(1, 20, 40);
        answer(21, 20, 40);
        type(QStringLiteral("a"));
        showLastArticle();
        break;
    case SearchPagesWay::EmptyResult:
        answer(1, 0, 0);
        type(QStringLiteral("a"));
        showLastArticle();
        break;
    case SearchPagesWay::FailedFirstThenItsButton: {
        site.script("GET", kSearchPagesArticles, Reply::empty(500), 1);
        answer(1, 20, 40);
        type(QStringLiteral("a"));
        QPushButton *again = results->failureLine->retryButton();
        ASSERT_TRUE(QTest::qWaitFor([&] { return again->isVisible(); }, 5000)) << "the failed page offers its button";
        EXPECT_EQ(again->text(), text("tapAgain"));
        const int before = searches;
        ASSERT_TRUE(UiDriver::click(again));
        ASSERT_TRUE(QTest::qWaitFor([&] { return searches > before; }, 10000));
        break;
    }
    case SearchPagesWay::FailedNextThenTheLastRowAgain:
        answer(1, 20, 40);
        site.script("GET", kSearchPagesArticles, Reply::empty(500), 1);
        answer(21, 20, 40);
        type(QStringLiteral("a"));
        showLastArticle();
        ASSERT_EQ(results->tableView->numberOfRows(1), 20);
        showLastArticle();
        break;
    case SearchPagesWay::NewTextDuringTheFirstPage: {
        // The first text's page is slow: it arrives after the second text's.
        site.script("GET", kSearchPagesArticles, Reply::json(searchPagesArticles(1, 20, 40)).withDelay(700), 1);
        answer(101, 20, 40);
        type(QStringLiteral("a"), false);
        type(QStringLiteral("b"), false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return searches >= 1 && !results->activityIndicatorView->isAnimating(); }, 10000));
        QTest::qWait(900);
        break;
    }
    case SearchPagesWay::NewTextAfterANextPage:
        answer(1, 20, 40);
        answer(21, 20, 40);
        answer(101, 20, 40);
        answer(121, 20, 40);
        type(QStringLiteral("a"));
        showLastArticle();
        ASSERT_EQ(results->tableView->numberOfRows(1), 40);
        type(QStringLiteral("b"));
        showLastArticle();
        break;
    }
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_FALSE(results->activityIndicatorView->isAnimating());
    EXPECT_FALSE(results->spinner->isAnimating()) << "no page is left on its way";
    EXPECT_TRUE(results->failureLine->isHidden()) << results->failureLine->line()->text().toStdString();
    std::vector<std::string> asked;
    for (const auto &request : site.requestsTo(kSearchPagesArticles))
        asked.push_back(request.query);
    EXPECT_EQ(asked, c.asked);
    // Read last: reading the rows brings the last into view, which may ask for a page.
    const QStringList titles = articleTitles();
    EXPECT_EQ(titles.size(), c.rows);
    EXPECT_EQ(titles.value(0), c.firstRow);
    EXPECT_EQ(titles.isEmpty() ? QString() : titles.last(), c.lastRow);
    EXPECT_EQ(titles.size(), QSet<QString>(titles.cbegin(), titles.cend()).size()) << "no article listed twice";
}

INSTANTIATE_TEST_SUITE_P(EveryWayOfAsking, HelpCentreSearchPagesSweep, ::testing::ValuesIn(kSearchPagesCases),
                         [](const ::testing::TestParamInfo<SearchPagesCase> &info) { return std::string(info.param.name); });
