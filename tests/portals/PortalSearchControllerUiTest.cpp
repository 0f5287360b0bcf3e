#include "PortalsScreenTest.h"

#include "form/engine/CreateFunc.h"
#include "form/fields/people/SingleUserPicker.h"
#include "form/fields/people/UserPicker.h"
#include "form/screen/CreateFields.h"
#include "platform/core/Json.h"
#include "portals/CategoryPortalsView.h"
#include "portals/KnowledgeBaseTableCell.h"
#include "portals/PortalSearchController.h"
#include "portals/PortalSearchResults.h"
#include "portals/RequestList.h"
#include "portals/RequestListCell.h"
#include "ui/ReadMoreTextView.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPushButton>

using testsite::Reply;
using namespace Qt::StringLiterals;

namespace {

const char *kPortalSearchControllerServerArticles = "/rest/servicedesk/knowledgebase/latest/articles/shared/search";
const char *kPortalSearchControllerRequestTypes = "/rest/servicedesk/search/1/search/request-type";

// The three portal screens that carry the search, each reached from the home tab.
enum class Road { HomeTab, RequestTypes, Category };

} // namespace

// The help-centre search as the customer meets it: a field on the home tab, on a portal's
// request types and on a category, against the fake site with the test's clock.
class PortalSearchControllerUiTest : public PortalsScreenTest {
protected:
    // The screen of the road, opened from the home tab as a customer would, and its search.
    struct Reached {
        platform::ViewController *screen = nullptr;
        PortalSearchController *search = nullptr;
        QWidget *list = nullptr;
    };

    Reached reach(Road road)
    {
        if (road == Road::Category)
            // A help centre with one section that leads to a category.
            site.script("GET", "/rest/refinedtheme-jsd/latest/client/site/global",
                        Reply::json(R"({"globalJsdThemingActivated":true,"sites":[],"structures":[{"name":"Help",)"
                                    R"("children":[{"type":"SECTION","name":"Getting started",)"
                                    R"("url":"/plugins/servlet/desk/category/cat1"}]}]})"));
        open();
        if (road == Road::HomeTab)
            return {portals, portals->searchController, portals->tableViewList};
        const QString row = road == Road::RequestTypes ? u"IT Support"_s : u"Getting started"_s;
        if (!UiDriver::click(UiDriver::findByText(window.get(), row)))
            return {};
        if (road == Road::RequestTypes) {
            RequestList *list = nullptr;
            const bool shown = QTest::qWaitFor([&] {
                auto *stack = qobject_cast<platform::NavigationController *>(navigation()->presentedViewController());
                list = stack ? qobject_cast<RequestList *>(stack->viewControllers().value(0)) : nullptr;
                return list && list->shownGeneration() >= 1;
            }, 10000);
            return shown ? Reached{list, list->searchController, list->tableView} : Reached{};
        }
        CategoryPortalsView *category = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            category = qobject_cast<CategoryPortalsView *>(navigation()->topViewController());
            return category && category->shownGeneration() >= 1;
        }, 10000);
        return shown ? Reached{category, category->searchController, category->tableViewList} : Reached{};
    }

    // Types the text key by key, a little apart, and lets the pause pass.
    void search(PortalSearchController *on, const QString &text)
    {
        int finished = 0;
        QObject guard;
        QObject::connect(on->searchResultsController(), &PortalSearchResults::searchFinished, &guard, [&] { ++finished; });
        for (const QChar key : text) {
            ASSERT_TRUE(UiDriver::type(on->searchBar(), QString(key)));
            services->clock().advance(100);
        }
        services->clock().advance(PortalSearchResults::debounceMs);
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished > 0; }, 10000));
    }

    static QStringList requestTypeNames(PortalSearchResults *results)
    {
        QStringList names;
        for (int row = 0; row < results->tableView->numberOfRows(0); ++row) {
            results->tableView->scrollToRow({0, row}, platform::TableView::ScrollPosition::None);
            auto *cell = qobject_cast<RequestListCell *>(results->tableView->cellForRow({0, row}));
            names.append(cell && cell->isVisible() ? cell->labelTitleRequestList->text() : u"<not shown>"_s);
        }
        return names;
    }

    static QStringList articleTitles(PortalSearchResults *results)
    {
        QStringList titles;
        for (int row = 0; row < results->tableView->numberOfRows(1); ++row) {
            results->tableView->scrollToRow({1, row}, platform::TableView::ScrollPosition::None);
            auto *cell = qobject_cast<KnowledgeBaseTableCell *>(results->tableView->cellForRow({1, row}));
            titles.append(cell && cell->isVisible() ? cell->kbLinkLabel->text() : u"<not shown>"_s);
        }
        return titles;
    }
};

TEST_F(PortalSearchControllerUiTest, FromEachPortalScreenVpnFindsTheRequestTypeAndArticlesAndOpensTheForm)
{
    const struct {
        Road road;
        const char *name;
    } roads[] = {{Road::HomeTab, "home tab"}, {Road::RequestTypes, "request types"}, {Road::Category, "category"}};
    signIn();
    for (const auto &road : roads) {
        SCOPED_TRACE(road.name);
        Reached reached = reach(road.road);
        ASSERT_NE(reached.search, nullptr);
        QLineEdit *field = reached.search->searchBar();
        ASSERT_TRUE(field->isVisible()) << "the field is on the screen before any search";
        EXPECT_EQ(field->placeholderText(), text("whatDoYouNeedHelpWith"));
        QAccessibleInterface *named = QAccessible::queryAccessibleInterface(field);
        ASSERT_NE(named, nullptr);
        EXPECT_EQ(named->text(QAccessible::Name), text("whatDoYouNeedHelpWith"));
        EXPECT_TRUE(reached.list->isVisible());
        site.clearRequests();

        search(reached.search, u"vpn"_s);
        PortalSearchResults *results = reached.search->searchResultsController();
        EXPECT_TRUE(results->view()->isVisible());
        EXPECT_FALSE(reached.list->isVisible()) << "the results take the list's place";
        EXPECT_TRUE(field->isVisible()) << "the field stays to type on";
        ASSERT_EQ(site.requestsTo(kPortalSearchControllerRequestTypes).size(), 1u) << "one search for the whole word";
        EXPECT_EQ(site.requestsTo(kPortalSearchControllerRequestTypes)[0].query, "resultLimit=10&query=vpn");
        EXPECT_EQ(site.requestsTo(kPortalSearchControllerServerArticles).size(), 1u);
        const QStringList types = requestTypeNames(results);
        EXPECT_EQ(types, QStringList{u"VPN access"_s});
        EXPECT_EQ(articleTitles(results), QStringList{u"Setting up a VPN connection"_s});

        const int at = int(types.indexOf(u"VPN access"_s));
        ASSERT_GE(at, 0);
        ASSERT_TRUE(UiDriver::click(results->tableView->cellForRow({0, at})));
        platform::NavigationController *stack = reached.screen->navigationController();
        ASSERT_NE(stack, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<CreateFields *>(stack->topViewController()); }))
            << "the form opens on the screen's own stack";
        EXPECT_EQ(stack->topViewController()->property("requestTypeId").toString(), u"14"_s);
        EXPECT_EQ(stack->topViewController()->title(), u"VPN ACCESS"_s);
        // The demo's request type brings its whole form, people and asset-object fields among them.
        auto *form = qobject_cast<CreateFields *>(stack->topViewController());
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->commonCreateFunc && !form->commonCreateFunc->records().isEmpty(); },
                                    10000));
        QStringList ids;
        for (const auto &record : form->commonCreateFunc->records())
            ids.append(record->id());
        EXPECT_EQ(ids, (QStringList{u"summary"_s, u"customfield_10040"_s, u"priority"_s, u"customfield_10041"_s,
                                    u"reporter"_s, u"customfield_10043"_s, u"customfield_10042"_s, u"customfield_10044"_s,
                                    u"customfield_10045"_s, u"customfield_10046"_s, u"components"_s, u"description"_s,
                                    u"customfield_10033"_s, u"duedate"_s, u"customfield_10034"_s, u"customfield_10035"_s,
                                    u"customfield_10036"_s}));
        // The reporter is the signed-in demo user; the people fields are the real ones.
        auto *reporter = qobject_cast<SingleUserPicker *>(form->commonCreateFunc->fieldView(u"reporter"_s).get());
        ASSERT_NE(reporter, nullptr);
        EXPECT_EQ(reporter->shownValue(), u"Dana Demo"_s);
        EXPECT_NE(qobject_cast<UserPicker *>(form->commonCreateFunc->fieldView(u"customfield_10042"_s).get()), nullptr);
        loads = 0;
        site.clearScripts();
    }
}

TEST_F(PortalSearchControllerUiTest, TypingWaitsForThePauseAndCancelOrEscapeBringTheListBack)
{
    signIn();
    Reached home = reach(Road::HomeTab);
    ASSERT_NE(home.search, nullptr);
    PortalSearchResults *results = home.search->searchResultsController();
    site.clearRequests();
    ASSERT_TRUE(UiDriver::type(home.search->searchBar(), u"vp"_s));
    EXPECT_TRUE(home.search->cancelButton()->isVisible());
    EXPECT_FALSE(home.list->isVisible());
    services->clock().advance(PortalSearchResults::debounceMs - 1);
    QTest::qWait(50);
    EXPECT_EQ(site.requestsTo(kPortalSearchControllerRequestTypes).size(), 0u) << "nothing before the pause is over";

    const struct {
        const char *how;
        bool escape;
    } endings[] = {{"Escape", true}, {"cancel", false}};
    for (const auto &ending : endings) {
        SCOPED_TRACE(ending.how);
        if (home.search->searchBar()->text().isEmpty()) {
            ASSERT_TRUE(UiDriver::type(home.search->searchBar(), u"vp"_s));
        }
        EXPECT_TRUE(results->hasPendingSearch());
        if (ending.escape) {
            QTest::keyClick(home.search->searchBar(), Qt::Key_Escape);
        } else {
            ASSERT_TRUE(UiDriver::click(home.search->cancelButton()));
        }
        EXPECT_FALSE(results->hasPendingSearch()) << "the wait ends with the search";
        EXPECT_TRUE(home.search->searchBar()->text().isEmpty());
        EXPECT_FALSE(home.search->cancelButton()->isVisible());
        EXPECT_FALSE(results->view()->isVisible());
        EXPECT_TRUE(home.list->isVisible());
        services->clock().advance(PortalSearchResults::debounceMs);
        QTest::qWait(50);
        EXPECT_EQ(site.requestsTo(kPortalSearchControllerRequestTypes).size(), 0u) << "an ended search asks nothing";
    }

    // An answer still out when the search ends never comes back on screen.
    site.script("GET", kPortalSearchControllerRequestTypes, Reply::json(R"({"requestTypes":[{"id":14,"name":"VPN access"}]})").withDelay(400), 1);
    ASSERT_TRUE(UiDriver::type(home.search->searchBar(), u"vpn"_s));
    services->clock().advance(PortalSearchResults::debounceMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.requestsTo(kPortalSearchControllerRequestTypes).size() == 1; }, 10000));
    QTest::keyClick(home.search->searchBar(), Qt::Key_Escape);
    QTest::qWait(700);
    EXPECT_EQ(results->requestListArrayDataHolder.size(), 0);
    EXPECT_FALSE(results->view()->isVisible());
    EXPECT_TRUE(home.list->isVisible());
}

// The home tab's empty and failure pages belong to its list: while the results stand in for
// the list, none shows above them, even one that a load ending during the search puts up, and
// ending the search brings the page back with the list.
TEST_F(PortalSearchControllerUiTest, TheHomeTabsPageNeverStaysAboveTheResults)
{
    const struct {
        const char *what;
        Reply models;
        bool answeredDuringTheSearch;
        const char *page;
    } cases[] = {
        {"a failed load", Reply::html("<html><body>Internal error</body></html>", 500), false, "tapAgain"},
        {"no portals", Reply::json(R"({"portals":[],"user":{}})"), false, "noPortalsFound"},
        {"no portals, answered during the search", Reply::json(R"({"portals":[],"user":{}})").withDelay(600), true,
         "noPortalsFound"},
    };
    signIn();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        site.clearScripts();
        site.script("POST", "/rest/servicedesk/1/customer/models", c.models);
        loads = 0;
        open(false);
        services->clock().advance(Portals::firstLoadDelayMs);
        const auto pageShown = [&] { return UiDriver::visibleTexts(window.get()).join(u'|').contains(text(c.page)); };
        if (!c.answeredDuringTheSearch) {
            ASSERT_TRUE(waitForLoads(1));
            ASSERT_TRUE(QTest::qWaitFor(pageShown, 10000)) << UiDriver::visibleTexts(window.get()).join(u'|').toStdString();
        }
        search(portals->searchController, u"vpn"_s);
        ASSERT_TRUE(waitForLoads(1));
        QTest::qWait(50);
        EXPECT_TRUE(portals->searchController->searchResultsController()->view()->isVisible());
        EXPECT_FALSE(pageShown()) << UiDriver::visibleTexts(window.get()).join(u'|').toStdString();
        QTest::keyClick(portals->searchController->searchBar(), Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor(pageShown, 10000)) << "the page comes back with the list";
    }
}
