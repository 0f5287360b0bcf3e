#include "../session/RestSiteTest.h"

#include "app/MainStoryboard.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Device.h"
#include "platform/ui/EmptyStatePage.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "portals/CategoryPortalsView.h"
#include "portals/PortalTableCell.h"
#include "portals/PortalWebItem.h"
#include "portals/PushRegistrationSync.h"
#include "portals/RequestList.h"
#include "portals/RequestTypesNavigationController.h"
#include "site/Bundle.h"
#include "site/CookieStore.h"
#include "site/ShellRoutes.h"
#include "support/QtPrinters.h"
#include "support/UiDriver.h"

#include <QLabel>
#include <QNetworkCookie>
#include <QTest>

#include <memory>

namespace {

using testsite::Reply;
using namespace Qt::StringLiterals;

const char *kCategoryApi = "/rest/refinedtheme-jsd/latest/client/category/";

// A category screen pushed over a plain first screen of a phone-sized window, against the
// fake site with a live session.
class CategoryPortalsViewUiTest : public RestSiteTest {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        RestSiteTest::SetUp();
        platform::Animations::setEnabled(false);
        platform::Device::setIdiomOverride(platform::Device::Idiom::Phone);
        Bundle::setLanguage(u"en"_s);
        PushRegistrationSync::setObserver([](bool) {});
        PortalWebItem::setDesktopOpener([this](const QUrl &url) {
            desktop.append(url);
            return true;
        });
        app = std::make_unique<platform::Application>();
        MainStoryboard::registerScreens(app->screens());
        window = std::make_unique<platform::Window>();
        window->resize(390, 844);
        signIn();
    }

    void TearDown() override
    {
        window.reset();
        app.reset();
        PortalWebItem::setDesktopOpener({});
        PushRegistrationSync::setObserver({});
        ShellRoutes::uninstall();
        platform::Device::setIdiomOverride(std::nullopt);
        RestSiteTest::TearDown();
    }

    void signIn()
    {
        CoreDataStack store;
        auto info = store.fetchOrCreate<UserInfo>();
        info->url = serverUrl();
        info->isLoggedIn = true;
        info->userName = u"jane"_s;
        store.saveContext();
        site.addUser("jane", "secret");
        const std::string session = site.createSession("jane");
        QNetworkCookie cookie(testsite::FakeSite::kSessionCookie, QByteArray::fromStdString(session));
        cookie.setDomain(u"127.0.0.1"_s);
        cookie.setPath(u"/"_s);
        CookieStore().saveCookies({cookie});
    }

    // Opens the category of the key and waits for its first load.
    void open(const QString &key)
    {
        root = new platform::ViewController;
        root->setTitle(u"Home"_s);
        navigation = new platform::NavigationController(root);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        screen = push(key, navigation);
        ASSERT_NE(screen, nullptr);
    }

    CategoryPortalsView *push(const QString &key, platform::NavigationController *on, bool waitForLoad = true)
    {
        auto *category = app->screens().instantiateAs<CategoryPortalsView>(u"categoryPortalsView"_s);
        if (!category)
            return nullptr;
        category->categoryLink = serverUrl() + u"/plugins/servlet/desk/category/"_s + key;
        category->setTitle(key);
        int *count = &loads[category];
        QObject::connect(category, &CategoryPortalsView::loadFinished, &context, [count] { ++*count; });
        on->pushViewController(category, false);
        return !waitForLoad || QTest::qWaitFor([count] { return *count >= 1; }, 10000) ? category : nullptr;
    }

    bool pull(CategoryPortalsView *view)
    {
        const int before = loads[view];
        view->refreshController->pull();
        return QTest::qWaitFor([&] { return loads[view] > before; }, 10000);
    }

    // The names of the rows as the table shows them, top to bottom.
    static QStringList rowNames(CategoryPortalsView *view)
    {
        QStringList names;
        for (int row = 0; row < view->tableViewList->numberOfRows(0); ++row) {
            view->tableViewList->scrollToRow({0, row}, platform::TableView::ScrollPosition::None);
            auto *cell = qobject_cast<PortalTableCell *>(view->tableViewList->cellForRow({0, row}));
            names.append(cell ? cell->portalName->text() : u"<no cell>"_s);
        }
        return names;
    }

    static bool tapRow(CategoryPortalsView *view, int row)
    {
        view->tableViewList->scrollToRow({0, row}, platform::TableView::ScrollPosition::None);
        return UiDriver::click(view->tableViewList->cellForRow({0, row}));
    }

    // A category answer whose category 5 has these children (and, optionally, a layout).
    static std::string category(const std::string &children, const std::string &layout = {}, qint64 id = 5)
    {
        return R"({"category":{"id":)" + std::to_string(id) + (layout.empty() ? "" : R"(,"layout":)" + layout)
               + R"(},"structures":[{"id":1,"children":[{"id":5,"url":"/servicedesk/customer/category/cat3","children":)"
               + children + R"(}]}],"announcementBanners":[]})";
    }

    static QString text(const char *key) { return Bundle::localizedString(QString::fromUtf8(key)); }

    std::unique_ptr<platform::Application> app;
    std::unique_ptr<platform::Window> window;
    platform::ViewController *root = nullptr;
    platform::NavigationController *navigation = nullptr;
    CategoryPortalsView *screen = nullptr;
    std::map<CategoryPortalsView *, int> loads;
    QList<QUrl> desktop;
};

TEST_F(CategoryPortalsViewUiTest, TheLinksCategoryIsAskedForAndItsItemsListed)
{
    open(u"cat1"_s);
    const auto asked = site.requestsTo(std::string(kCategoryApi) + "cat1");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].target, std::string(kCategoryApi) + "cat1?loadStructures=true");
    const auto models = site.requestsTo("/rest/servicedesk/1/customer/models");
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(models[0].body, R"({"models":["portals","user","announcement","helpCenterBranding"]})");

    EXPECT_EQ(rowNames(screen), (QStringList{u"IT Support"_s, u"Knowledge base"_s, u"Onboarding"_s}));
    const QList<PortalDataHolder> &rows = screen->portalArrayDataHolder;
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].type, u"JSD"_s);
    EXPECT_EQ(rows[0].logoUrl, serverUrl() + u"/servicedesk/customer/portal/1/logo"_s);
    EXPECT_EQ(rows[1].type, u"LINK"_s);
    EXPECT_EQ(rows[1].link, serverUrl() + u"/kb"_s);
    EXPECT_TRUE(rows[1].jsString && rows[1].jsString->contains(u"hideHeaderWhenReady"_s));
    EXPECT_EQ(rows[2].type, u"SECTION"_s);
    EXPECT_EQ(rows[2].link, u"/plugins/servlet/desk/category/cat2"_s);

    // Only the published banner counts; the button offers it.
    EXPECT_EQ(screen->announcementArray.size(), 1);
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItem(), screen->announcementItem);
}

TEST_F(CategoryPortalsViewUiTest, ACategoryTheTreeDoesNotHoldShowsTheNoPortalsPage)
{
    site.script("GET", std::string(kCategoryApi) + "cat99", Reply::json(category("[]", {}, 99)));
    open(u"cat99"_s);
    EXPECT_TRUE(screen->portalArrayDataHolder.isEmpty());
    platform::EmptyStatePage *page = platform::EmptyStatePage::of(screen->tableViewList);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->isVisible(); }));
    EXPECT_NE(UiDriver::findByText(window.get(), text("fieldNotFound")), nullptr)
        << UiDriver::visibleTexts(window.get()).join(u'|').toStdString();
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItem(), nullptr);
}

TEST_F(CategoryPortalsViewUiTest, APullRedrawsTheRowsOfTheNewAnswer)
{
    open(u"cat1"_s);
    ASSERT_EQ(rowNames(screen).size(), 3);
    const std::string path = std::string(kCategoryApi) + "cat1";

    site.script("GET", path, Reply::json(category(R"([{"itemType":"JSD","key":2,"name":"Human Resources"}])")), 1);
    ASSERT_TRUE(pull(screen));
    EXPECT_FALSE(screen->activityIndicatorView->isAnimating()) << "a pull shows only the refresh control";
    EXPECT_FALSE(screen->refreshController->isRefreshing());
    EXPECT_EQ(rowNames(screen), QStringList{u"Human Resources"_s});
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItem(), nullptr) << "that answer has no banners";

    // Back to the site's own answer: the rows and the one banner come back, not doubled.
    ASSERT_TRUE(pull(screen));
    EXPECT_EQ(rowNames(screen).size(), 3);
    EXPECT_EQ(screen->announcementArray.size(), 1);
    EXPECT_EQ(site.requestsTo(path).size(), 3u);
}

TEST_F(CategoryPortalsViewUiTest, APullDuringTheFirstLoadAsksNothingMore)
{
    const std::string path = std::string(kCategoryApi) + "cat1";
    site.script("GET", path, Reply::json(category(R"([{"itemType":"JSD","key":2,"name":"Human Resources"}])")).withDelay(400), 1);
    root = new platform::ViewController;
    navigation = new platform::NavigationController(root);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    CategoryPortalsView *view = push(u"cat1"_s, navigation, false);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.requestsTo(path).size() == 1; }));
    view->refreshController->pull();
    QTest::qWait(50);
    EXPECT_EQ(site.requestsTo(path).size(), 1u);
    EXPECT_FALSE(view->refreshController->isRefreshing());
    ASSERT_TRUE(QTest::qWaitFor([&] { return loads[view] == 1; }, 10000));
    EXPECT_EQ(rowNames(view), QStringList{u"Human Resources"_s});
    ASSERT_TRUE(pull(view)) << "a pull after the first load loads again";
    EXPECT_EQ(site.requestsTo(path).size(), 2u);
}

// A pull that is slow to answer, overtaken by a retry: the retry's rows stay when the pull's
// answer comes after them.
TEST_F(CategoryPortalsViewUiTest, AnAnswerOvertakenByANewerLoadLeavesItsRows)
{
    const std::string path = std::string(kCategoryApi) + "cat1";
    site.script("GET", path, Reply::html("<html><body>Internal error</body></html>", 500), 1);
    site.script("GET", path, Reply::json(category(R"([{"itemType":"JSD","key":2,"name":"Human Resources"}])")).withDelay(600), 1);
    site.script("GET", path, Reply::json(category(R"([{"itemType":"JSD","key":1,"name":"IT Support"}])")), 1);
    open(u"cat1"_s);
    // The page goes once rows arrive: held so the test never reads it afterwards.
    QPointer<platform::EmptyStatePage> page = platform::EmptyStatePage::of(screen->tableViewList);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page && page->isVisible(); }));
    const int before = loads[screen];
    // The pull goes out first and answers late; the retry on the page answers at once.
    screen->refreshController->pull();
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.requestsTo(path).size() == 2; }, 5000));
    ASSERT_TRUE(UiDriver::clickText(window.get(), text("tapAgain"))) << UiDriver::visibleTexts(window.get()).join(u'|').toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loads[screen] >= before + 1; }, 10000));
    EXPECT_EQ(rowNames(screen), QStringList{u"IT Support"_s});
    // The pull's answer ends its own load and shows nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loads[screen] >= before + 2; }, 10000));
    EXPECT_EQ(site.requestsTo(path).size(), 3u);
    EXPECT_EQ(rowNames(screen), QStringList{u"IT Support"_s});
    EXPECT_EQ(screen->shownGeneration(), screen->loadGeneration());
    EXPECT_FALSE(screen->refreshController->isRefreshing());
    EXPECT_FALSE(screen->activityIndicatorView->isAnimating());
}

TEST_F(CategoryPortalsViewUiTest, AFailedLoadShowsItsPageAndTheRetryLoadsAgain)
{
    site.script("GET", std::string(kCategoryApi) + "cat1", Reply::html("<html><body>Internal error</body></html>", 500), 1);
    open(u"cat1"_s);
    // The page goes once the retry's rows arrive: held so the test never reads it afterwards.
    QPointer<platform::EmptyStatePage> page = platform::EmptyStatePage::of(screen->tableViewList);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page && page->isVisible(); }));

    const int before = loads[screen];
    ASSERT_TRUE(UiDriver::clickText(window.get(), text("tapAgain"))) << UiDriver::visibleTexts(window.get()).join(u'|').toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loads[screen] > before; }, 10000));
    EXPECT_EQ(rowNames(screen).size(), 3);
    EXPECT_TRUE(!page || !page->isVisible());
}

TEST_F(CategoryPortalsViewUiTest, RowsOpenASubCategoryRequestTypesAndPagesElsewhereOnThePhone)
{
    open(u"cat1"_s);
    // A section row opens its category as a screen of its own, titled as the row reads.
    ASSERT_TRUE(tapRow(screen, 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigation->viewControllers().size() == 3; }, 10000));
    auto *sub = qobject_cast<CategoryPortalsView *>(navigation->topViewController());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->title(), u"Onboarding"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sub->portalArrayDataHolder.size() == 3; }, 10000));
    EXPECT_EQ(site.requestsTo(std::string(kCategoryApi) + "cat2").size(), 1u);
    // The layout's card (for signed-in users), then the category's items for its
    // request-types module.
    EXPECT_EQ(rowNames(sub), (QStringList{u"Your first week"_s, u"Human Resources"_s, u"Employee handbook"_s}));
    EXPECT_EQ(sub->navigationControllerview, nullptr) << "a category with items opens no page of its own";

    // A page elsewhere goes to the desktop's browser; nothing is shown over the screen.
    ASSERT_TRUE(tapRow(sub, 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop.isEmpty(); }, 5000));
    EXPECT_EQ(desktop, QList<QUrl>{QUrl(u"https://example.com/handbook"_s)});
    EXPECT_EQ(navigation->presentedViewController(), nullptr);

    // A portal's request types slide in.
    ASSERT_TRUE(tapRow(sub, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigation->presentedViewController() != nullptr; }, 5000));
    auto *types = qobject_cast<RequestTypesNavigationController *>(navigation->presentedViewController());
    ASSERT_NE(types, nullptr);
    ASSERT_NE(types->requestList(), nullptr);
    EXPECT_EQ(types->requestList()->portalId, u"2"_s);
    EXPECT_EQ(types->requestList()->title(), u"HUMAN RESOURCES"_s);
}

TEST_F(CategoryPortalsViewUiTest, ACategoryWithoutItemsOpensItsPageAndItsBackButtonLeavesTheCategory)
{
    site.script("GET", std::string(kCategoryApi) + "cat3",
                Reply::json(category("[]", R"({"groups":[{"sections":[{"modules":[{"type":"requesttypes"}]}]}]})")));
    open(u"cat3"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigation->presentedViewController() != nullptr; }, 5000));
    platform::NavigationController *web = screen->navigationControllerview;
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(navigation->presentedViewController(), web);
    auto *item = qobject_cast<PortalWebItem *>(web->topViewController());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->url(), QUrl(serverUrl() + u"/servicedesk/customer/category/cat3"_s));
    EXPECT_TRUE(item->script().contains(u"rw_footer"_s));

    ASSERT_TRUE(UiDriver::clickText(window.get(), u" "_s + text("back")))
        << UiDriver::visibleTexts(window.get()).join(u'|').toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigation->viewControllers().size() == 1; }, 5000));
    EXPECT_EQ(navigation->topViewController(), root);
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
}

} // namespace
