#include "PortalsScreenTest.h"

#include "AvatarRoutes.h"
#include "PortalRoutes.h"

#include "notifications/NotificationApi.h"

#include "platform/core/UserDefaults.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/RefreshControl.h"
#include "portals/RequestList.h"
#include "site/UserDetails.h"
#include "ui/CustomImageView.h"
#include "ui/ImageCache.h"

#include <QPushButton>

namespace {

using testsite::Reply;
using namespace Qt::StringLiterals;

class PortalsUiTest : public PortalsScreenTest {};

const char *kPortalsModelsPath = "/rest/servicedesk/1/customer/models";

RequestList *presentedRequestList(platform::ViewController *over)
{
    auto *stack = qobject_cast<platform::NavigationController *>(over ? over->presentedViewController() : nullptr);
    return stack ? qobject_cast<RequestList *>(stack->viewControllers().value(0)) : nullptr;
}

TEST_F(PortalsUiTest, FirstLoadAsksForEverythingTogetherWithTheSessionAndListsPortalsInServiceDeskOrder)
{
    signIn();
    open(false);
    // Nothing is asked for before the first load's delay.
    EXPECT_TRUE(site.requestsTo(kPortalsModelsPath).empty());
    services->clock().advance(Portals::firstLoadDelayMs);
    ASSERT_TRUE(waitForLoads(1));

    const auto models = site.requestsTo(kPortalsModelsPath);
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(models[0].method, "POST");
    EXPECT_EQ(models[0].body, R"({"models":["portals","user","announcement","helpCenterBranding"]})");
    const std::string sessionCookie = std::string(testsite::FakeSite::kSessionCookie) + "=" + session;
    for (const char *path : {"/rest/refinedtheme-jsd/latest/client/site/global", "/rest/api/2/myself",
                             "/rest/servicedeskapi/servicedesk"}) {
        const auto received = site.requestsTo(path);
        ASSERT_EQ(received.size(), 1u) << path;
        EXPECT_EQ(received[0].method, "GET") << path;
        EXPECT_NE(cookieOf(received[0]).find(sessionCookie), std::string::npos) << path;
    }
    EXPECT_EQ(site.requestsTo("/rest/refinedtheme-jsd/latest/client/site/global")[0].target,
              "/rest/refinedtheme-jsd/latest/client/site/global?loadStructures=true");
    // The user's own roles: the list of every role is an administrator's alone.
    EXPECT_EQ(site.requestsTo("/rest/api/2/myself")[0].target, "/rest/api/2/myself?expand=applicationRoles");
    EXPECT_TRUE(site.requestsTo("/rest/api/2/applicationrole").empty());
    EXPECT_TRUE(site.requestsTo("/rest/api/3/applicationrole").empty());
    EXPECT_NE(cookieOf(models[0]).find(sessionCookie), std::string::npos);

    // The desks answer 2, 1, 3; the models list 1, 2, 3.
    EXPECT_EQ(rowNames(), (QStringList{QStringLiteral("Human Resources"), QStringLiteral("IT Support"),
                                       QStringLiteral("Facilities and Workplace Services")}));
    EXPECT_EQ(portals->portalArrayDataHolder.value(0).portalId, QStringLiteral("2"));
    EXPECT_EQ(portals->portalArrayDataHolder.value(0).logoUrl,
              serverUrl() + QStringLiteral("/servicedesk/customer/portal/2/logo"));
    // One re-sync of the push registration, off as the user's switch is.
    EXPECT_EQ(pushResyncs, QList<bool>{false});
    // The companion plugin was asked once, without the session.
    const auto companion = site.requestsTo("/plugins/servlet/tulmec/AddonInfo");
    ASSERT_EQ(companion.size(), 1u);
    EXPECT_EQ(cookieOf(companion[0]), "");
}

TEST_F(PortalsUiTest, TheSignedInUsersDetailsAreStoredFromTheModels)
{
    signIn();
    {
        CoreDataStack store;
        auto details = store.fetchOrCreate<UserDetails>();
        details->profileImage = QStringLiteral("old.png");
        details->accountId = QStringLiteral("stale");
        store.saveContext();
    }
    testsite::PortalRoutes::setRoles(site, "jane", {testsite::PortalRoutes::kAgentRole});
    open();
    CoreDataStack::closeAll();
    auto details = CoreDataStack().fetchOrCreate<UserDetails>();
    EXPECT_EQ(details->userInfokey, QStringLiteral("JIRAUSER10100"));
    EXPECT_EQ(details->userInfouserNames, QStringLiteral("demo"));
    EXPECT_EQ(details->userInfodisplayName, QStringLiteral("Dana Demo"));
    EXPECT_EQ(details->userInfoemail, QStringLiteral("dana.demo@example.com"));
    EXPECT_EQ(details->accountId, std::nullopt);
    EXPECT_FALSE(details->canAdministerJIRA);
    EXPECT_EQ(details->profileImage, serverUrl() + QStringLiteral("/secure/useravatar?size=xlarge&avatarId=10122"));
    // The user holds the service desk's role: an agent.
    EXPECT_TRUE(details->agentForPortal);
}

TEST_F(PortalsUiTest, AFailedRolesRequestLeavesTheAgentAnAgentAndTheSitesAnswerDecides)
{
    signIn();
    {
        CoreDataStack store;
        store.fetchOrCreate<UserDetails>()->agentForPortal = true;
        store.saveContext();
    }
    site.script("GET", "/rest/api/2/myself", Reply::json(R"({"message":"boom"})", 500), 1);
    open();
    ASSERT_FALSE(rowNames().isEmpty()) << "the models answered";
    EXPECT_TRUE(portals->entityDetails->agentForPortal) << "a failed roles request says nothing of the user";
    CoreDataStack::closeAll();
    EXPECT_TRUE(CoreDataStack().fetchOrCreate<UserDetails>()->agentForPortal);

    // The site answers: no application role, a customer.
    portals->pulledRefreshControl();
    ASSERT_TRUE(waitForLoads(2));
    EXPECT_FALSE(portals->entityDetails->agentForPortal);
}

// On a cloud site the companion hears whether the user is a customer: only the service
// desk's role makes an agent, an administrator without it stays a customer, and a record
// without its roles decides nothing.
TEST_F(PortalsUiTest, TheUsersOwnRolesTellAnAgentToTheCompanion)
{
    testsite::FakeSite &cloud = cloudSite();
    signIn(cloud, cloudUrl());
    struct Case {
        const char *what;
        std::vector<std::string> roles;
        bool administrator;
        std::optional<Reply> myself;  // the site's own answer unless given
        bool agent;
    };
    const std::vector<Case> cases = {
        {"a customer", {}, false, std::nullopt, false},
        {"an agent", {testsite::PortalRoutes::kAgentRole}, false, std::nullopt, true},
        {"a record without its roles", {}, false, Reply::json(R"({"accountId":"acct-jane"})"), true},
        {"roles counted but not listed", {}, false,
         Reply::json(R"({"accountId":"acct-jane","applicationRoles":{"size":1,"items":[]}})"), true},
        {"an administrator of another product", {"jira-software"}, true, std::nullopt, false},
        {"an administrator who is an agent", {"jira-software", testsite::PortalRoutes::kAgentRole}, true, std::nullopt,
         true},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.what);
        testsite::PortalRoutes::setRoles(cloud, "jane", c.roles, c.administrator);
        cloud.clearScripts();
        if (c.myself)
            cloud.script("GET", "/rest/api/3/myself", *c.myself);
        cloud.clearRequests();
        if (i == 0) {
            open();
        } else {
            portals->pulledRefreshControl();
            ASSERT_TRUE(waitForLoads(int(i) + 1));
        }
        const auto asked = cloud.requestsTo("/rest/api/3/myself");
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].target, "/rest/api/3/myself?expand=applicationRoles");
        EXPECT_TRUE(cloud.requestsTo("/rest/api/3/applicationrole").empty());
        EXPECT_EQ(portals->entityDetails->agentForPortal, c.agent);
        // What the companion's calls carry, read from the stored user as they read it.
        NotificationApi history;
        history.endLimit = 10;
        EXPECT_EQ(history.historyQuery().contains(QStringLiteral("isCustomerUser=true")), !c.agent)
            << history.historyQuery().toStdString();
    }
}

TEST_F(PortalsUiTest, UserRecordReadsOnlyValuesOfTheirOwnType)
{
    signIn();
    site.script("POST", kPortalsModelsPath,
                Reply::json(R"({"portals":[{"id":"1","name":"IT"}],"user":{"canAdministerJIRA":"true","userName":7}})"));
    {
        CoreDataStack store;
        store.fetchOrCreate<UserDetails>()->profileImage = QStringLiteral("kept.png");
        store.saveContext();
    }
    open();
    const auto details = portals->entityDetails;
    EXPECT_EQ(details->userInfokey, QString());
    EXPECT_EQ(details->userInfouserNames, std::nullopt);
    EXPECT_FALSE(details->canAdministerJIRA);
    EXPECT_EQ(details->profileImage, QStringLiteral("kept.png"));
    EXPECT_FALSE(details->agentForPortal);
}

TEST_F(PortalsUiTest, ACloudSiteAsksForItsFeaturedPortalsAndHasNoCompanionPlugin)
{
    testsite::FakeSite &cloud = cloudSite();
    signIn(cloud, cloudUrl());
    tab = app->screens().instantiate(QStringLiteral("homeTab"));
    window->setRootViewController(tab);
    window->makeKeyAndVisible();
    portals = qobject_cast<Portals *>(navigation()->viewControllers().value(0));
    ASSERT_NE(portals, nullptr);
    QObject::connect(portals, &Portals::loadFinished, &context, [this] { ++loads; });
    services->clock().advance(Portals::firstLoadDelayMs);
    ASSERT_TRUE(waitForLoads(1));
    const auto models = cloud.requestsTo(kPortalsModelsPath);
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(models[0].body.rfind(R"({"models":["featuredAndSortedPortals",)", 0), 0u) << models[0].body;
    EXPECT_TRUE(cloud.requestsTo("/plugins/servlet/tulmec/AddonInfo").empty());
    EXPECT_EQ(rowNames().value(0), QStringLiteral("Human Resources"));
}

TEST_F(PortalsUiTest, ServiceDeskAnswersThatGiveNoOrderNeverLeaveTheTabBlankOrMultiplyRows)
{
    signIn();
    struct Case {
        const char *what;
        Reply desks;
        Reply models;
        QStringList rows;
    };
    const std::string threePortals =
        R"({"portals":[{"id":"1","name":"IT"},{"id":"2","name":"HR"},{"id":3,"name":"Numbered"},{"name":"No id"}]})";
    const std::vector<Case> cases = {
        {"desks fail", Reply::json(R"({"errorMessage":"boom"})", 500), Reply::json(threePortals),
         {u"IT"_qs, u"HR"_qs, u"Numbered"_qs, u"No id"_qs}},
        // Ids that are absent or numbers match nothing, not each other.
        {"ids of other types", Reply::json(R"({"values":[{"id":"2"},{"id":3},{},{"id":"1"}]})"),
         Reply::json(threePortals), {u"HR"_qs, u"IT"_qs}},
        {"desks name none of the portals", Reply::json(R"({"values":[{"id":"9"}]})"), Reply::json(threePortals),
         {u"IT"_qs, u"HR"_qs, u"Numbered"_qs, u"No id"_qs}},
    };
    open(false);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        site.clearScripts();
        site.script("GET", "/rest/servicedeskapi/servicedesk", cases[i].desks);
        site.script("POST", kPortalsModelsPath, cases[i].models);
        if (i == 0)
            services->clock().advance(Portals::firstLoadDelayMs);
        else
            portals->refreshController->pull();
        ASSERT_TRUE(waitForLoads(int(i) + 1));
        EXPECT_EQ(rowNames(), cases[i].rows);
    }
}

// A cell that showed a portal's logo and is reused for a portal without one shows what a
// fresh row shows for it, whether the logo had arrived or was still on its way.
TEST_F(PortalsUiTest, AReusedRowOfAPortalWithoutALogoShowsNoOtherPortalsLogo)
{
    signIn();
    const std::array<std::uint8_t, 3> red{200, 30, 30};
    struct Case {
        const char *what;
        const char *logoPath;
        int logoDelayMs;
    };
    const std::vector<Case> cases = {
        {"the logo had arrived", "/pictures/reuse-shown.png", 0},
        {"the logo was on its way", "/pictures/reuse-late.png", 800},
    };
    for (const Case &c : cases)
        site.route("GET", c.logoPath, [&c, red](const testsite::RecordedRequest &) {
            testsite::Reply reply;
            reply.contentType = "image/png";
            reply.body = testsite::AvatarRoutes::picture(red, 36);
            reply.delayMs = c.logoDelayMs;
            return reply;
        });
    const auto firstCell = [this] {
        portals->tableViewList->scrollToRow({0, 0}, platform::TableView::ScrollPosition::None);
        return qobject_cast<PortalTableCell *>(portals->tableViewList->cellForRow({0, 0}));
    };
    const auto load = [&](const std::string &models) {
        site.clearScripts();
        site.script("GET", "/rest/servicedeskapi/servicedesk", Reply::json(R"({"values":[{"id":"1"}]})"));
        site.script("POST", kPortalsModelsPath, Reply::json(models));
        if (!portals)
            open();
        else {
            const int before = loads;
            portals->refreshController->pull();
            ASSERT_TRUE(waitForLoads(before + 1));
        }
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        load(R"({"portals":[{"id":"1","name":"IT","logoUrl":")" + std::string(c.logoPath) + R"("}]})");
        if (HasFatalFailure())
            return;
        const QString logo = serverUrl() + QString::fromUtf8(c.logoPath);
        PortalTableCell *cell = firstCell();
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !site.requestsTo(c.logoPath).empty(); }, 10000));
        if (c.logoDelayMs == 0) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !cell->portalImage->image().isNull(); }, 10000));
        }

        load(R"({"portals":[{"id":"1","name":"HR"}]})");
        if (HasFatalFailure())
            return;
        ASSERT_EQ(firstCell(), cell) << "the row is to be shown by the reused cell";
        ASSERT_EQ(cell->portalName->text(), u"HR"_s);
        // Whatever answer was out for the logo has come by now.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sharedImageCache().object(logo).isNull(); }, 10000));
        QCoreApplication::processEvents();

        PortalTableCell fresh;
        fresh.showRow(portals->portalArrayDataHolder.value(0));
        EXPECT_TRUE(cell->portalImage->image() == fresh.portalImage->image()) << "another picture than a fresh row's";
        EXPECT_EQ(cell->portalImage->placeholderImageName(), fresh.portalImage->placeholderImageName());
        const QImage seen = cell->portalImage->grab().toImage();
        int logoPixels = 0;
        for (int y = 0; y < seen.height(); ++y)
            for (int x = 0; x < seen.width(); ++x)
                logoPixels += seen.pixelColor(x, y) == QColor(red[0], red[1], red[2]);
        EXPECT_EQ(logoPixels, 0) << "the row shows the other portal's logo";
    }
}

TEST_F(PortalsUiTest, TappingAPortalSlidesInItsRequestTypes)
{
    signIn();
    open();
    QWidget *row = UiDriver::findByText(window.get(), QStringLiteral("Human Resources"));
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(UiDriver::click(row));
    ASSERT_TRUE(QTest::qWaitFor([&] { return presentedRequestList(navigation()) != nullptr; }));
    RequestList *list = presentedRequestList(navigation());
    EXPECT_EQ(list->portalId, QStringLiteral("2"));
    EXPECT_EQ(list->title(), QStringLiteral("HUMAN RESOURCES"));
    EXPECT_EQ(navigation()->presentedViewController()->activePresentationStyle(),
              platform::ViewController::ModalPresentationStyle::SlideIn);
}

TEST_F(PortalsUiTest, ALonePortalOpensByItselfOncePerScreen)
{
    signIn();
    site.script("POST", kPortalsModelsPath, Reply::json(R"({"portals":[{"id":"1","name":"IT Support"}],"user":{}})"));
    site.script("GET", "/rest/servicedeskapi/servicedesk", Reply::json(R"({"values":[{"id":"1"}]})"));
    // No theming add-on: no other site to choose from.
    site.script("GET", "/rest/refinedtheme-jsd/latest/client/site/global", Reply::json(R"({"message":"none"})", 404));
    open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return presentedRequestList(navigation()) != nullptr; }));
    EXPECT_EQ(presentedRequestList(navigation())->portalId, QStringLiteral("1"));
    navigation()->dismiss(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigation()->presentedViewController() == nullptr; }));

    portals->refreshController->pull();
    ASSERT_TRUE(waitForLoads(2));
    QTest::qWait(50);
    EXPECT_EQ(navigation()->presentedViewController(), nullptr);
    // Pull-to-refresh re-syncs the push registration too.
    EXPECT_EQ(pushResyncs.size(), 2);
}

TEST_F(PortalsUiTest, AFailedModelsRequestShowsItsPageAndTheRetryDoesNotResyncPush)
{
    signIn();
    site.script("POST", kPortalsModelsPath, Reply::html("<html><body>Internal error</body></html>", 500), 1);
    open();
    EXPECT_TRUE(portals->portalArrayDataHolder.isEmpty());
    platform::EmptyStatePage *page = platform::EmptyStatePage::of(portals->tableViewList);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->isVisible(); }));
    EXPECT_EQ(pushResyncs.size(), 1);

    ASSERT_TRUE(UiDriver::clickText(window.get(), text("tapAgain"))) << UiDriver::visibleTexts(window.get()).join(u'|').toStdString();
    ASSERT_TRUE(waitForLoads(2));
    EXPECT_EQ(rowNames().size(), 3);
    EXPECT_EQ(pushResyncs.size(), 1);
    EXPECT_FALSE(page->isVisible());
}

TEST_F(PortalsUiTest, AnEmptyModelsAnswerShowsTheNoPortalsPage)
{
    signIn();
    site.script("POST", kPortalsModelsPath, Reply::json("{}"));
    open();
    platform::EmptyStatePage *page = platform::EmptyStatePage::of(portals->tableViewList);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->isVisible(); }));
    EXPECT_NE(UiDriver::findByText(window.get(), text("fieldNotFound")), nullptr)
        << UiDriver::visibleTexts(window.get()).join(u'|').toStdString();
    EXPECT_EQ(pushResyncs, QList<bool>{false});
}

TEST_F(PortalsUiTest, SwitchingTheThemingSiteStoresItAndLoadsThatSite)
{
    signIn();
    open();
    QPushButton *switcher = UiDriver::findByName<QPushButton>(window.get(), QStringLiteral("helpCenterButton"));
    ASSERT_NE(switcher, nullptr) << "two theming sites offer a switch";
    ASSERT_TRUE(UiDriver::click(switcher));
    ASSERT_TRUE(QTest::qWaitFor([&] { return alert() != nullptr; }));
    EXPECT_EQ(alert()->message(), text("selectSite"));
    ASSERT_TRUE(alert()->triggerAction(QStringLiteral("People & HR")));
    ASSERT_TRUE(waitForLoads(2));

    EXPECT_EQ(services->defaults().stringValue(QStringLiteral("refinedThemeSiteSelected")), QStringLiteral("hr"));
    EXPECT_EQ(services->defaults().stringValue(QStringLiteral("refinedThemeSiteSelectedName")),
              QStringLiteral("People & HR"));
    const auto hr = site.requestsTo("/rest/refinedtheme-jsd/latest/client/site/hr");
    ASSERT_EQ(hr.size(), 1u);
    EXPECT_EQ(hr[0].target, "/rest/refinedtheme-jsd/latest/client/site/hr?loadStructures=true");
    EXPECT_EQ(portals->helpCenterTitleLabel->text(), QStringLiteral("People & HR"));
    EXPECT_EQ(pushResyncs.size(), 2);

    // A new screen starts on the stored site.
    site.clearRequests();
    loads = 0;
    open();
    EXPECT_EQ(site.requestsTo("/rest/refinedtheme-jsd/latest/client/site/hr").size(), 1u);
}

} // namespace

namespace {

// The tab at phone width in a short and a long language, every row fitting its card.
TEST_F(PortalsUiTest, TheTabFitsAPhoneInEveryLanguage)
{
    signIn();
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ru")}) {
        SCOPED_TRACE(language.toStdString());
        Bundle::setLanguage(language);
        loads = 0;
        open();
        QTest::qWait(50);
        for (int row = 0; row < portals->tableViewList->numberOfRows(0); ++row) {
            auto *cell = qobject_cast<PortalTableCell *>(portals->tableViewList->cellForRow({0, row}));
            ASSERT_NE(cell, nullptr);
            // A long name wraps inside its card instead of being cut.
            EXPECT_GE(cell->portalName->height(), cell->portalName->heightForWidth(cell->portalName->width()));
            EXPECT_LE(cell->mapTo(window.get(), QPoint(cell->width(), 0)).x(), window->width());
        }
        UiDriver::grab(window.get(), QCoreApplication::applicationDirPath() + QStringLiteral("/../components/portals-")
                                         + language + QStringLiteral(".png"));
    }
}

} // namespace

TEST_F(PortalsUiTest, OfTwoOverlappingLoadsTheOlderAnswerTouchesNeitherTheScreenNorTheStore)
{
    signIn();
    // The first load's models answer comes late, naming another portal and another user.
    site.script("POST", kPortalsModelsPath,
                Reply::json(R"({"portals":[{"id":"9","name":"Old portal"}],"user":{"displayName":"Old Name"}})").withDelay(800),
                1);
    open(false);
    int dropped = 0;
    QObject::connect(portals, &Portals::staleLoadDropped, &context, [&] { ++dropped; });
    services->clock().advance(Portals::firstLoadDelayMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.requestsTo(kPortalsModelsPath).size() == 1; }));
    portals->refreshController->pull();
    QTest::qWait(50);
    EXPECT_EQ(site.requestsTo(kPortalsModelsPath).size(), 1u) << "a pull during the first load asks nothing more";
    EXPECT_FALSE(portals->refreshController->isRefreshing());
    // Choosing the site again while the first load is out starts a load of its own.
    portals->siteChosen(std::nullopt, std::nullopt);
    ASSERT_TRUE(waitForLoads(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dropped == 1; }, 10000));
    EXPECT_EQ(loads, 1) << "the late answer is no load of its own";
    EXPECT_EQ(rowNames(), (QStringList{u"Human Resources"_s, u"IT Support"_s, u"Facilities and Workplace Services"_s}));
    EXPECT_EQ(portals->entityDetails->userInfodisplayName, u"Dana Demo"_s);
    EXPECT_EQ(CoreDataStack().fetchOrCreate<UserDetails>()->userInfodisplayName, u"Dana Demo"_s);
    EXPECT_FALSE(portals->refreshController->isRefreshing());
    EXPECT_FALSE(portals->activityIndicatorView->isAnimating());
}

TEST_F(PortalsUiTest, EveryPageOfServiceDesksOrdersThePortalsAndAFailedLaterPageKeepsThePagesRead)
{
    // 60 portals in the models, 1 to 60; the desks, 25 a page, name them from 60 down to 1.
    std::string list;
    for (int id = 1; id <= 60; ++id)
        list += std::string(id > 1 ? "," : "") + R"({"id":")" + std::to_string(id) + R"(","name":"Portal )" + std::to_string(id) + R"("})";
    const struct {
        const char *what;
        bool thirdPageFails;
    } cases[] = {{"all three pages", false}, {"the third page fails", true}};
    signIn();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        site.clearRequests();
        site.script("POST", kPortalsModelsPath, Reply::json(R"({"portals":[)" + list + R"(],"user":{}})"));
        const bool fails = c.thirdPageFails;
        site.route("GET", "/rest/servicedeskapi/servicedesk", [fails](const testsite::RecordedRequest &r) {
            const std::string::size_type at = r.query.find("start=");
            const int start = at == std::string::npos ? 0 : std::stoi(r.query.substr(at + 6));
            if (fails && start >= 50)
                return Reply::empty(500);
            std::string values;
            for (int i = start; i < std::min(start + 25, 60); ++i)
                values += std::string(i > start ? "," : "") + R"({"id":")" + std::to_string(60 - i) + R"("})";
            return Reply::json(R"({"size":)" + std::to_string(std::min(25, 60 - start)) + R"(,"start":)"
                               + std::to_string(start) + R"(,"limit":25,"isLastPage":)" + (start + 25 >= 60 ? "true" : "false")
                               + R"(,"values":[)" + values + "]}");
        });
        loads = 0;
        open();
        QStringList expected;
        for (int id = 60; id >= (fails ? 11 : 1); --id)
            expected << u"Portal %1"_s.arg(id);
        if (fails)
            for (int id = 1; id <= 10; ++id)
                expected << u"Portal %1"_s.arg(id);
        EXPECT_EQ(rowNames(), expected);
        std::vector<std::string> targets;
        for (const testsite::RecordedRequest &r : site.requestsTo("/rest/servicedeskapi/servicedesk"))
            targets.push_back(r.target);
        EXPECT_EQ(targets, (std::vector<std::string>{"/rest/servicedeskapi/servicedesk",
                                                     "/rest/servicedeskapi/servicedesk?start=25",
                                                     "/rest/servicedeskapi/servicedesk?start=50"}));
        site.clearScripts();
    }
}
