#include "PortalsScreenTest.h"

#include "form/screen/CreateFields.h"
#include "platform/ui/ActivityIndicator.h"
#include "portals/KnowledgeBaseTableCell.h"
#include "portals/PortalSearchResults.h"
#include "portals/RequestListCell.h"
#include "ui/ReadMoreTextView.h"
#include "ui/WebviewController.h"

#include <QLineEdit>
#include <QPushButton>

#include <string>
#include <vector>

using testsite::Reply;

namespace {

const char *kPortalSearchResultsServerArticles = "/rest/servicedesk/knowledgebase/latest/articles/shared/search";
const char *kCloudArticles = "/rest/servicedeskapi/knowledgebase/article";
const char *kPortalSearchResultsRequestTypes = "/rest/servicedesk/search/1/search/request-type";

// A server answer of `count` articles numbered from `first`, out of `total`.
std::string serverPage(int first, int count, int total)
{
    std::string results;
    for (int i = first; i < first + count; ++i)
        results += (results.empty() ? "" : ",") + std::string(R"({"id":)") + std::to_string(i)
                   + R"(,"title":"Article )" + std::to_string(i) + R"(","portalName":"IT Support"})";
    return R"({"total":)" + std::to_string(total) + R"(,"results":[)" + results + "]}";
}

std::string cloudPage(int first, int count, bool last)
{
    std::string values;
    for (int i = first; i < first + count; ++i)
        values += (values.empty() ? "" : ",") + std::string(R"({"title":"Page )") + std::to_string(i)
                  + R"(","excerpt":"Excerpt","source":{"pageId":")" + std::to_string(i) + R"("},)"
                  + R"("content":{"iframeSrc":"https://elsewhere.example/wiki/)" + std::to_string(i) + R"("}})";
    return R"({"isLastPage":)" + std::string(last ? "true" : "false") + R"(,"values":[)" + values + "]}";
}

Reply dropped()
{
    Reply reply;
    reply.drop = true;
    return reply;
}

} // namespace

// The help centre's search results, pushed over a screen of the home tab on a phone-sized
// window, against the fake site with a live session and the test's clock.
class PortalSearchResultsUiTest : public PortalsScreenTest {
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

    // Types the text key by key, a little apart, and lets the pause pass.
    void search(const QString &text, bool wait = true)
    {
        for (const QChar key : text) {
            ASSERT_TRUE(UiDriver::type(results->searchBar, QString(key)));
            services->clock().advance(100);
        }
        if (!wait)
            return;
        const int before = searches;
        services->clock().advance(PortalSearchResults::debounceMs);
        ASSERT_TRUE(QTest::qWaitFor([&] { return searches > before; }, 10000));
    }

    QStringList requestTypeNames() const
    {
        QStringList names;
        for (int row = 0; row < results->tableView->numberOfRows(0); ++row) {
            results->tableView->scrollToRow({0, row}, platform::TableView::ScrollPosition::None);
            auto *cell = qobject_cast<RequestListCell *>(results->tableView->cellForRow({0, row}));
            names.append(cell ? cell->labelTitleRequestList->text() : QStringLiteral("<no cell>"));
        }
        return names;
    }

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

    // Brings the last article into view, which is what asks for a next page.
    void showLastArticle()
    {
        results->tableView->scrollToRow({0, 0}, platform::TableView::ScrollPosition::Top);
        QTest::qWait(20);
        results->tableView->scrollToRow({1, results->tableView->numberOfRows(1) - 1},
                                        platform::TableView::ScrollPosition::Bottom);
        QTest::qWait(20);
    }

    size_t searchRequests() const { return site.requestsTo(kPortalSearchResultsServerArticles).size() + site.requestsTo(kPortalSearchResultsRequestTypes).size(); }

    platform::ViewController *opener = nullptr;
    platform::NavigationController *nav = nullptr;
    PortalSearchResults *results = nullptr;
    int searches = 0;
    int pages = 0;
};

TEST_F(PortalSearchResultsUiTest, TypingWaitsForAPauseThenAsksForArticlesAndRequestTypesOnce)
{
    signIn();
    showSearch();
    search(QStringLiteral("printer ink"), false);
    services->clock().advance(PortalSearchResults::debounceMs - 101);
    QTest::qWait(50);
    EXPECT_EQ(searchRequests(), 0u) << "nothing while the typing has not paused for long enough";
    services->clock().advance(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return searches == 1; }, 10000));

    const auto articles = site.requestsTo(kPortalSearchResultsServerArticles);
    const auto types = site.requestsTo(kPortalSearchResultsRequestTypes);
    ASSERT_EQ(articles.size(), 1u);
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(articles[0].target, std::string(kPortalSearchResultsServerArticles) + "?resultsPerPage=20&pageNumber=1&query=printer%20ink");
    EXPECT_EQ(articles[0].header("X-ExperimentalApi"), "opt-in");
    EXPECT_EQ(types[0].target, std::string(kPortalSearchResultsRequestTypes) + "?resultLimit=10&query=printer%20ink");
    EXPECT_NE(cookieOf(articles[0]).find(session), std::string::npos);

    EXPECT_EQ(requestTypeNames(), QStringList{u"Order printer ink"_qs});
    EXPECT_EQ(articleTitles(), QStringList{u"How to replace printer ink"_qs}) << "no highlight markers remain";
    auto *article = qobject_cast<KnowledgeBaseTableCell *>(results->tableView->cellForRow({1, 0}));
    ASSERT_NE(article, nullptr);
    EXPECT_EQ(article->kbPortalName->text(), u"IT Support"_qs);
    EXPECT_FALSE(article->kbDescriptionLabel->text().contains(u"@@@"_qs));
    EXPECT_TRUE(article->kbDescriptionLabel->text().contains(u"printer cover"_qs));
    EXPECT_NE(UiDriver::findByText(window.get(), text("sendRequestAbout")), nullptr);
    EXPECT_NE(UiDriver::findByText(window.get(), text("articles")), nullptr);
    EXPECT_FALSE(results->activityIndicatorView->isAnimating());
    QTest::qWait(100);
    EXPECT_EQ(searchRequests(), 2u) << "one pair of requests per pause";
}

TEST_F(PortalSearchResultsUiTest, ServerArticlesPageUntilAllOfTheTotalAreListed)
{
    signIn();
    site.script("GET", kPortalSearchResultsServerArticles, Reply::json(serverPage(1, 20, 21)), 1);
    site.script("GET", kPortalSearchResultsServerArticles, Reply::json(serverPage(21, 1, 21)), 1);
    showSearch();
    search(QStringLiteral("a"));
    EXPECT_EQ(results->tableView->numberOfRows(1), 20);

    showLastArticle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages == 1; }, 10000));
    const auto articles = site.requestsTo(kPortalSearchResultsServerArticles);
    ASSERT_EQ(articles.size(), 2u);
    EXPECT_EQ(articles[1].query, "resultsPerPage=20&pageNumber=2&query=a");
    EXPECT_EQ(results->tableView->numberOfRows(1), 21);
    EXPECT_EQ(articleTitles().last(), u"Article 21"_qs);
    EXPECT_FALSE(results->spinner->isAnimating());

    showLastArticle();
    QTest::qWait(150);
    EXPECT_EQ(site.requestsTo(kPortalSearchResultsServerArticles).size(), 2u) << "all 21 are listed: no third page";
}

TEST_F(PortalSearchResultsUiTest, AServerTotalOfOnePageNeverAsksForMore)
{
    signIn();
    site.script("GET", kPortalSearchResultsServerArticles, Reply::json(serverPage(1, 20, 20)), 1);
    showSearch();
    search(QStringLiteral("a"));
    showLastArticle();
    QTest::qWait(150);
    EXPECT_EQ(site.requestsTo(kPortalSearchResultsServerArticles).size(), 1u);
}

TEST_F(PortalSearchResultsUiTest, ANextPageOnItsWayIsNotAskedForAgainAndAFailedOneIsRetried)
{
    signIn();
    site.script("GET", kPortalSearchResultsServerArticles, Reply::json(serverPage(1, 20, 40)), 1);
    site.script("GET", kPortalSearchResultsServerArticles, Reply::empty(500), 1);
    site.script("GET", kPortalSearchResultsServerArticles, Reply::json(serverPage(21, 20, 40)), 1);
    showSearch();
    search(QStringLiteral("a"));
    // The failure is held until the list has been shown to its end again, however slowly
    // that goes: once it has arrived, showing the end rightly asks again.
    site.hold("GET", kPortalSearchResultsServerArticles);
    showLastArticle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return results->isLoadingMore(); }));
    EXPECT_TRUE(results->spinner->isAnimating());
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.heldAnswers("GET", kPortalSearchResultsServerArticles) == 1; }));
    showLastArticle();
    showLastArticle();
    QTest::qWait(150);
    EXPECT_EQ(site.requestsTo(kPortalSearchResultsServerArticles).size(), 2u) << "one request for page 2 while it was on its way";
    site.release("GET", kPortalSearchResultsServerArticles);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages == 1; }, 10000));
    EXPECT_FALSE(results->spinner->isAnimating()) << "a failed page leaves no spinner";
    EXPECT_EQ(results->tableView->numberOfRows(1), 20);

    showLastArticle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages == 2; }, 10000));
    const auto articles = site.requestsTo(kPortalSearchResultsServerArticles);
    ASSERT_EQ(articles.size(), 3u);
    EXPECT_EQ(articles[2].query, "resultsPerPage=20&pageNumber=2&query=a") << "the failed page is asked for again";
    EXPECT_EQ(results->tableView->numberOfRows(1), 40);
}

TEST_F(PortalSearchResultsUiTest, CloudArticlesPageByOffsetAndNoneIsCutOrRepeated)
{
    testsite::FakeSite &cloud = cloudSite();
    signIn(cloud, cloudUrl());
    cloud.script("GET", kCloudArticles, Reply::json(cloudPage(0, 50, false)), 1);
    cloud.script("GET", kCloudArticles, Reply::json(cloudPage(50, 7, true)), 1);
    showSearch();
    search(QStringLiteral("vpn"));
    auto articles = cloud.requestsTo(kCloudArticles);
    ASSERT_EQ(articles.size(), 1u);
    EXPECT_EQ(articles[0].target, std::string(kCloudArticles) + "?limit=50&start=0&query=vpn");
    EXPECT_EQ(articles[0].header("X-ExperimentalApi"), "opt-in");
    EXPECT_EQ(results->tableView->numberOfRows(1), 50) << "the whole first page is listed";

    showLastArticle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages == 1; }, 10000));
    articles = cloud.requestsTo(kCloudArticles);
    ASSERT_EQ(articles.size(), 2u);
    EXPECT_EQ(articles[1].query, "limit=50&start=50&query=vpn");
    QStringList titles = articleTitles();
    ASSERT_EQ(titles.size(), 57);
    EXPECT_EQ(titles.first(), u"Page 0"_qs);
    EXPECT_EQ(titles.last(), u"Page 56"_qs);
    EXPECT_EQ(titles.removeDuplicates(), 0);

    showLastArticle();
    QTest::qWait(150);
    EXPECT_EQ(cloud.requestsTo(kCloudArticles).size(), 2u) << "the site said it was the last page";
}

TEST_F(PortalSearchResultsUiTest, BothSearchesFailingLeaveTheHeadingsAndNoRows)
{
    signIn();
    site.script("GET", kPortalSearchResultsServerArticles, Reply::empty(500));
    site.script("GET", kPortalSearchResultsRequestTypes, dropped());
    showSearch();
    search(QStringLiteral("printer"));
    EXPECT_EQ(results->tableView->numberOfRows(0), 0);
    EXPECT_EQ(results->tableView->numberOfRows(1), 0);
    EXPECT_NE(UiDriver::findByText(window.get(), text("sendRequestAbout")), nullptr);
    EXPECT_NE(UiDriver::findByText(window.get(), text("articles")), nullptr);
    EXPECT_FALSE(results->activityIndicatorView->isAnimating());
    EXPECT_EQ(alert(), nullptr) << "no message: the empty sections say it";
}

TEST_F(PortalSearchResultsUiTest, ASlowOlderSearchDoesNotReplaceTheNewerOnesRows)
{
    signIn();
    site.script("GET", kPortalSearchResultsRequestTypes, Reply::json(R"({"requestTypes":[{"id":1,"name":"Stale","cvId":1}]})").withDelay(700), 1);
    site.script("GET", kPortalSearchResultsRequestTypes, Reply::json(R"({"requestTypes":[{"id":2,"name":"Fresh","cvId":1}]})"), 1);
    showSearch();
    search(QStringLiteral("old"), false);
    services->clock().advance(PortalSearchResults::debounceMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.requestsTo(kPortalSearchResultsRequestTypes).size() == 1; }));
    results->searchBar->clear();
    search(QStringLiteral("new"));
    EXPECT_EQ(requestTypeNames(), QStringList{u"Fresh"_qs});
    // The slow answer comes in after the newer one and is dropped.
    QTest::qWait(900);
    EXPECT_EQ(requestTypeNames(), QStringList{u"Fresh"_qs});
    EXPECT_FALSE(results->activityIndicatorView->isAnimating());
}

TEST_F(PortalSearchResultsUiTest, CancelStopsTheWaitingSearchAndEmptiesTheLists)
{
    signIn();
    showSearch();
    search(QStringLiteral("printer"));
    ASSERT_GT(results->tableView->numberOfRows(0), 0);
    site.clearRequests();
    search(QStringLiteral(" ink"), false);
    ASSERT_TRUE(UiDriver::click(results->cancelButton));
    services->clock().advance(2 * PortalSearchResults::debounceMs);
    QTest::qWait(100);
    EXPECT_EQ(searchRequests(), 0u);
    EXPECT_EQ(results->tableView->numberOfRows(0), 0);
    EXPECT_EQ(results->tableView->numberOfRows(1), 0);
    EXPECT_TRUE(results->searchBar->text().isEmpty());
}

TEST_F(PortalSearchResultsUiTest, ClearingTheTextSearchesWithAnEmptyQuery)
{
    signIn();
    showSearch();
    search(QStringLiteral("x"));
    site.clearRequests();
    ASSERT_TRUE(UiDriver::type(results->searchBar, QString()));
    QTest::keyClick(results->searchBar, Qt::Key_Backspace);
    services->clock().advance(PortalSearchResults::debounceMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return searches == 2; }, 10000));
    const auto types = site.requestsTo(kPortalSearchResultsRequestTypes);
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(types[0].query, "resultLimit=10&query=");
    EXPECT_EQ(results->tableView->numberOfRows(0), 7) << "every sample request type";
}

TEST_F(PortalSearchResultsUiTest, TappingARequestTypeOpensItsFormOnTheOpenersStack)
{
    signIn();
    site.script("GET", kPortalSearchResultsRequestTypes,
                Reply::json(R"({"requestTypes":[{"id":12,"name":"Order printer ink","description":"",)"
                            R"("icon":10501,"portalName":"IT Support","cvId":3}]})"));
    showSearch();
    search(QStringLiteral("ink"));
    auto *cell = qobject_cast<RequestListCell *>(results->tableView->cellForRow({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_FALSE(cell->textViewContainer->isVisible()) << "an empty description is not shown";
    EXPECT_EQ(cell->portalName->text(), u"IT Support"_qs);
    ASSERT_TRUE(UiDriver::click(cell));
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<CreateFields *>(nav->topViewController()); }));
    auto *create = nav->topViewController();
    EXPECT_EQ(create->property("portalId").toString(), u"3"_qs);
    EXPECT_EQ(create->property("serviceDeskId").toString(), u"3"_qs);
    EXPECT_EQ(create->property("requestTypeId").toString(), u"12"_qs);
    EXPECT_EQ(create->title(), u"ORDER PRINTER INK"_qs);
}

TEST_F(PortalSearchResultsUiTest, AnArticleOfAnotherHostOpensInTheDesktopsBrowser)
{
    testsite::FakeSite &cloud = cloudSite();
    signIn(cloud, cloudUrl());
    QList<QUrl> opened;
    PortalSearchResults::setDesktopOpener([&](const QUrl &url) { return opened.append(url), true; });
    cloud.script("GET", kCloudArticles, Reply::json(cloudPage(0, 1, true)), 1);
    showSearch();
    search(QStringLiteral("vpn"));
    ASSERT_TRUE(UiDriver::click(results->tableView->cellForRow({1, 0})));
    PortalSearchResults::setDesktopOpener({});
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QUrl(u"https://elsewhere.example/wiki/0"_qs));
    EXPECT_EQ(results->presentedViewController(), nullptr) << "no in-app browser with the session for it";
}

TEST_F(PortalSearchResultsUiTest, AServerArticleOpensOnTheSiteInTheInAppBrowser)
{
    signIn();
    QList<QUrl> opened;
    PortalSearchResults::setDesktopOpener([&](const QUrl &url) { return opened.append(url), true; });
    showSearch();
    search(QStringLiteral("printer ink"));
    ASSERT_TRUE(UiDriver::click(results->tableView->cellForRow({1, 0})));
    PortalSearchResults::setDesktopOpener({});
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return results->navigationControllerview != nullptr; }));
    auto *browser = qobject_cast<WebviewController *>(results->navigationControllerview->topViewController());
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->page(), QUrl(serverUrl() + u"/servicedesk/customer/kb/view/101"_qs));
    ASSERT_TRUE(UiDriver::clickText(window.get(), u" "_qs + text("back")))
        << UiDriver::visibleTexts(window.get()).join(u'|').toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return results->presentedViewController() == nullptr; }));
}

// Which article addresses may open inside the app with the session.
TEST(PortalSearchResultsTest, OnlyWebPagesOfTheSiteOpenInTheApp)
{
    struct Case {
        const char *article;
        const char *site;
        bool inApp;
    };
    const std::vector<Case> cases = {
        {"https://desk.example.com/servicedesk/customer/kb/view/1", "https://desk.example.com", true},
        {"HTTPS://DESK.example.com./x", "https://desk.example.com", true},
        // The site's host over plain http, or on another port, is another origin: the page
        // would carry the session there.
        {"http://desk.example.com/x", "https://desk.example.com", false},
        {"https://desk.example.com:8443/x", "https://desk.example.com", false},
        {"https://evil.example/x", "https://desk.example.com", false},
        {"https://desk.example.com.evil.example/x", "https://desk.example.com", false},
        {"javascript:alert(1)", "https://desk.example.com", false},
        {"file:///etc/passwd", "https://desk.example.com", false},
        {"", "https://desk.example.com", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PortalSearchResults::opensInApp(QUrl(QString::fromUtf8(c.article)), QString::fromUtf8(c.site)), c.inApp)
            << c.article;
}

TEST(PortalSearchResultsTest, RowsAreReadFromTheSitesEntries)
{
    using platform::Json;
    const auto server = PortalSearchResults::articleRow(
        Json::parse(R"({"id":7,"title":"@@@hl@@@Ink@@@endhl@@@ tips","bodyTextHighlights":"Use @@@hl@@@ink@@@endhl@@@","portalName":"IT"})"),
        false, u"https://desk.example.com"_qs);
    ASSERT_TRUE(server);
    EXPECT_EQ(server->id, u"7"_qs);
    EXPECT_EQ(server->title, u"Ink tips"_qs);
    EXPECT_EQ(server->url, u"https://desk.example.com/servicedesk/customer/kb/view/7"_qs);
    EXPECT_EQ(server->description->string(), u"Use ink"_qs);
    EXPECT_FALSE(PortalSearchResults::articleRow(Json::parse(R"({"id":{"x":1},"title":"t"})"), false, u"https://d"_qs))
        << "no id, nothing to open";
    const auto cloud = PortalSearchResults::articleRow(
        Json::parse(R"({"title":"T","excerpt":"E","source":{"pageId":33},"content":{"iframeSrc":"https://d/p"}})"), true,
        u"https://d"_qs);
    ASSERT_TRUE(cloud);
    EXPECT_EQ(cloud->id, u"33"_qs);
    EXPECT_EQ(cloud->portalName, u"E"_qs);
    EXPECT_FALSE(cloud->description);

    const auto type = PortalSearchResults::requestTypeRow(
        Json::parse(R"({"id":5,"name":"N","description":"<b>D</b>","icon":9,"portalName":"P","cvId":2})"));
    ASSERT_TRUE(type);
    EXPECT_EQ(type->id, u"5"_qs);
    EXPECT_EQ(type->icon, u"9"_qs);
    EXPECT_EQ(type->portalId, u"2"_qs);
    EXPECT_EQ(type->introHtml->string(), u"D"_qs);
    EXPECT_FALSE(PortalSearchResults::requestTypeRow(Json::parse(R"({"id":"x","name":"N","cvId":2})")));
}
