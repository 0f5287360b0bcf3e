#include "support/AppScreensSiteTest.h"

#include "app/MainStoryboard.h"
#include "details/CommentCreateView.h"
#include "details/Comment.h"
#include "details/DetailSingleItem.h"
#include "details/Details.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/StackView.h"
#include "platform/ui/StatusOverlay.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "session/ReloginCredentials.h"
#include "site/Bundle.h"
#include "support/UiDriver.h"
#include "ui/DefaultPopUp.h"
#include "ui/ScrollableSegmentedControl.h"

#include "platform/ui/FloatingActionButton.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QWheelEvent>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using platform::Json;
using testsite::Reply;

const std::string kDetailsModels = "/rest/servicedesk/1/customer/models";

// The screen with its section builders recording when they run.
class RecordingDetails : public Details {
public:
    QStringList calls;
    bool spinnerEverStarted = false;
    int renderRequests = 0;
    // Set before the screen loads: the sections are built as the real screen builds them.
    bool buildsSections = false;

protected:
    void parseRequestActions(const Json &actions, bool canEdit) override
    {
        calls << (canEdit ? QStringLiteral("parseRequestActions(edit)") : QStringLiteral("parseRequestActions"));
        if (buildsSections)
            Details::parseRequestActions(actions, canEdit);
    }
    void addEditAction(const Json &reqDetails) override
    {
        calls << QStringLiteral("addEditAction");
        if (buildsSections)
            Details::addEditAction(reqDetails);
    }
    void renderApprovalActions(const Json &approvals) override
    {
        calls << QStringLiteral("renderApprovalActions");
        if (buildsSections)
            Details::renderApprovalActions(approvals);
    }
    void renderRequest(const Json &a, const Json &b, const Json &c, const Json &issue, const Json &e, const Json &portal,
                       const Json &g) override
    {
        ++renderRequests;
        calls << QStringLiteral("renderRequest");
        lastIssueKey = issue["key"].stringValue();
        lastPortalName = portal["name"].stringValue();
        if (buildsSections)
            Details::renderRequest(a, b, c, issue, e, portal, g);
    }
    void renderPendingApprovals(const Json &approvals) override
    {
        calls << QStringLiteral("renderPendingApprovals");
        if (buildsSections)
            Details::renderPendingApprovals(approvals);
    }
    void renderActivityStream() override
    {
        calls << QStringLiteral("renderActivityStream");
        if (buildsSections)
            Details::renderActivityStream();
    }
    void loadExtenderPanels(const LoadTicket &load, const Json &models, const Json &issue) override
    {
        calls << QStringLiteral("loadExtenderPanels");
        Details::loadExtenderPanels(load, models, issue);
    }
    void loadSlaPanel(const Json &panels, bool shown) override
    {
        calls << QStringLiteral("loadSlaPanel");
        if (buildsSections)
            Details::loadSlaPanel(panels, shown);
    }

public:
    QString lastIssueKey;
    QString lastPortalName;
};

class DetailsUiTest : public AppScreensSiteTest {
protected:
    // Opens the screen as a push message or a link does.
    RecordingDetails *open(const QString &key = QStringLiteral("SD-12"), const QString &portal = QStringLiteral("3"),
                           bool isComment = false, bool buildsSections = false)
    {
        auto *screen = new RecordingDetails;
        screen->buildsSections = buildsSections;
        screen->issueKey = key;
        screen->issueId = key;
        screen->portalId = portal;
        screen->isComment = isComment;
        QObject::connect(screen, &Details::statusShown, &context, [screen] {
            if (screen->activityIndicatorView && screen->activityIndicatorView->isAnimating())
                screen->spinnerEverStarted = true;
        });
        navigation = new platform::NavigationController(screen);
        bool shown = false;
        window->rootViewController()->present(navigation, false, [&] { shown = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown; }));
        return screen;
    }

    bool waitFilled(RecordingDetails *screen, int count = 1)
    {
        return QTest::qWaitFor([&] { return screen->renderRequests >= count && !screen->activityIndicatorView->isAnimating(); },
                               10000);
    }

    QString shownStatus(Details *screen) const
    {
        platform::StatusOverlay *overlay = platform::StatusOverlay::current(screen->scrollView);
        return overlay && overlay->isVisible() ? overlay->status().description : QString();
    }

    bool waitStatus(Details *screen, const QString &message)
    {
        return QTest::qWaitFor([&] { return shownStatus(screen) == message; }, 10000);
    }

    void grab(const QString &name)
    {
        QDir().mkpath(QCoreApplication::applicationDirPath() + QStringLiteral("/../screens/details"));
        QTest::qWait(50);
        UiDriver::grab(window.get(), QCoreApplication::applicationDirPath() + QStringLiteral("/../screens/details/")
                                         + name + QStringLiteral(".png"));
    }
};

TEST_F(DetailsUiTest, ALoadSendsFiveCallsTogetherThenAsksForTheEditConfigurationAndBuildsInOrder)
{
    storeSite(serverUrl());
    RecordingDetails *screen = open();
    ASSERT_TRUE(waitFilled(screen));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->calls.contains(QStringLiteral("addEditAction")); }));

    const auto models = site.requestsTo(kDetailsModels);
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(nlohmann::ordered_json::parse(models[0].body),
              nlohmann::ordered_json::parse(
                  R"({"models":["user","organisations","reqDetails","portalWebFragments","portal"],)"
                  R"("options":{"portalId":"3","portal":{"id":"3"},"reqDetails":{"key":"SD-12"},)"
                  R"("portalWebFragments":{"portalPage":"VIEW_REQUEST"}}})"));
    std::vector<std::string> targets;
    size_t editConfigAt = 0;
    const auto all = site.requests();
    for (size_t i = 0; i < all.size(); ++i) {
        targets.push_back(all[i].method + " " + all[i].target);
        if (all[i].path.rfind("/rest/jsdutils/", 0) == 0)
            editConfigAt = i;
    }
    const std::vector<std::string> together = {
        "POST /rest/servicedesk/1/customer/models",
        "GET /rest/insight_servicedesk/1.0/servicedesk/insightvalues?issueKey=SD-12",
        "GET /rest/servicedeskapi/request/SD-12/approval", "GET /rest/servicedeskapi/request/SD-12?expand=serviceDesk",
        "GET /rest/servicedeskapi/request/SD-12/attachment"};
    for (const std::string &t : together)
        EXPECT_NE(std::find(targets.begin(), targets.begin() + 5, t), targets.begin() + 5) << t;
    ASSERT_EQ(targets.size(), 6u);
    EXPECT_EQ(editConfigAt, 5u) << "the edit configuration follows the five";
    EXPECT_EQ(targets[5], "GET /rest/jsdutils/1.0/request-edit-config/10000/5");
    const auto approvals = site.requestsTo("/rest/servicedeskapi/request/SD-12/approval");
    ASSERT_EQ(approvals.size(), 1u);
    EXPECT_EQ(approvals[0].header("X-Atlassian-Token"), "no-check");
    EXPECT_EQ(approvals[0].header("X-ExperimentalApi"), "opt-in");

    // The request's own REST reads failed (the site knows no such record): nothing is said.
    EXPECT_EQ(shownStatus(screen), QString());
    // The sections are built from the five answers; the hidden activities tab follows the
    // details tab's frame, and the edit permission joins the actions when its own answer
    // comes, whichever is first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->calls.contains(QStringLiteral("renderActivityStream")); }));
    EXPECT_EQ(screen->calls.mid(0, 4),
              (QStringList{QStringLiteral("parseRequestActions"), QStringLiteral("renderRequest"),
                           QStringLiteral("loadExtenderPanels"), QStringLiteral("loadSlaPanel")}));
    EXPECT_EQ(screen->calls.size(), 6);
    EXPECT_TRUE(screen->calls.mid(4).contains(QStringLiteral("renderActivityStream")));
    EXPECT_TRUE(screen->calls.mid(4).contains(QStringLiteral("addEditAction")));
    EXPECT_EQ(screen->navigationItem()->title(), QStringLiteral("SD-12"));
    EXPECT_TRUE(UiDriver::findByText(window.get(), QStringLiteral("SD-12")));
    EXPECT_EQ(screen->issueId, QStringLiteral("10010"));
    EXPECT_EQ(screen->requestTypeId, QStringLiteral("5"));
    EXPECT_EQ(screen->lastPortalName, QStringLiteral("IT Help"));
    ASSERT_TRUE(screen->activityStream);
    EXPECT_EQ(screen->activityStream->first()["type"].stringValue(), QStringLiteral("requester-comment"));
    EXPECT_FALSE(screen->token) << "media credentials are for cloud sites";
    ASSERT_EQ(screen->modelArray.size(), 2);
    EXPECT_EQ(screen->modelArray[0].name, text("shareLink"));
    EXPECT_EQ(screen->modelArray[0].key, Details::shareLinkKey());
    EXPECT_EQ(screen->modelArray[1].name, text("addComment"));
    EXPECT_EQ(screen->modelArray[1].key, Details::addCommentKey());
    grab(QStringLiteral("filled-phone"));
}

TEST_F(DetailsUiTest, ApprovalsSurroundTheRequestSectionsAndACloudSiteAsksForNoEditConfiguration)
{
    // DESK-1 waits for an approval.
    storeSite(serverUrl());
    RecordingDetails *server = open(QStringLiteral("DESK-1"), QStringLiteral("1"));
    ASSERT_TRUE(waitFilled(server));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return server->calls.contains(QStringLiteral("addEditAction"))
            && server->calls.contains(QStringLiteral("renderActivityStream"));
    }));
    EXPECT_EQ(server->calls.mid(0, 6),
              (QStringList{QStringLiteral("parseRequestActions"), QStringLiteral("renderApprovalActions"),
                           QStringLiteral("renderRequest"), QStringLiteral("loadExtenderPanels"),
                           QStringLiteral("loadSlaPanel"), QStringLiteral("renderPendingApprovals")}));
    EXPECT_EQ(server->calls.size(), 8);
    navigation->dismiss(false);

    testsite::FakeSite &cloud = cloudSite();
    storeSite(cloudUrl());
    RecordingDetails *screen = open();
    ASSERT_TRUE(waitFilled(screen));
    EXPECT_EQ(screen->calls.first(), QStringLiteral("parseRequestActions"));
    EXPECT_TRUE(cloud.requestsTo("/rest/jsdutils/1.0/request-edit-config/10000/5").empty());
    for (const auto &r : cloud.requests())
        EXPECT_EQ(r.path.rfind("/rest/jsdutils/", 0), std::string::npos) << r.target;
    ASSERT_TRUE(screen->activityStream);
    EXPECT_EQ(screen->activityStream->first()["status"].stringValue(), QStringLiteral("second")) << "newest first";
}

TEST_F(DetailsUiTest, AFailedModelsCallShowsThePageOfItsStatusAndRefreshLoadsAgain)
{
    storeSite(serverUrl());
    struct Case {
        const char *what;
        Reply reply;
        const char *message;
    };
    Reply dropped;
    dropped.drop = true;
    const std::vector<Case> cases = {
        {"403", Reply::empty(403), "noPermission"},
        {"404", Reply::json(R"({"errorMessage":"gone"})", 404), "nodetails"},
        {"500", Reply::empty(500), "internalServerError"},
        {"503", Reply::empty(503), "unableToConnect"},
        {"402", Reply::empty(402), "unableToConnect"},
        {"no answer at all", dropped, "unableToConnect"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        site.clearScripts();
        site.clearRequests();
        // Every time: the client may send again after a dropped connection.
        site.script("POST", kDetailsModels, c.reply);
        RecordingDetails *screen = open();
        ASSERT_TRUE(waitStatus(screen, text(c.message))) << shownStatus(screen).toStdString();
        EXPECT_EQ(screen->renderRequests, 0);
        EXPECT_FALSE(screen->activityIndicatorView->isAnimating());
        EXPECT_EQ(alert(), nullptr);
        if (std::string(c.what) == "403")
            grab(QStringLiteral("error-phone"));
        auto *refresh = qobject_cast<QPushButton *>(UiDriver::findByText(window.get(), text("refresh")));
        ASSERT_TRUE(refresh);
        site.clearScripts();
        const size_t before = site.requestsTo(kDetailsModels).size();
        ASSERT_TRUE(UiDriver::click(refresh));
        ASSERT_TRUE(waitFilled(screen));
        EXPECT_EQ(shownStatus(screen), QString());
        EXPECT_EQ(site.requestsTo(kDetailsModels).size(), before + 1);
        navigation->dismiss(false);
        QTest::qWait(0);
    }
}

TEST_F(DetailsUiTest, AnEndedSessionSignsInOnceThenLoadsAndASiteThatKeepsRefusingShowsAPage)
{
    storeSite(serverUrl());
    ASSERT_TRUE(settled(ReloginCredentials::write(QString::fromUtf8(kUser), QString::fromUtf8(kPassword))));
    site.script("POST", kDetailsModels, Reply::empty(401), 1);
    RecordingDetails *screen = open();
    ASSERT_TRUE(waitFilled(screen));
    EXPECT_EQ(site.requestsTo("/servicedesk/customer/user/login").size(), 1u);
    EXPECT_EQ(site.requestsTo(kDetailsModels).size(), 2u);
    EXPECT_EQ(shownStatus(screen), QString());
    navigation->dismiss(false);

    // The site takes the password but keeps answering 401: one sign-in, then the page.
    site.clearRequests();
    site.script("POST", kDetailsModels, Reply::empty(401));
    services->clock().advance(qint64(CommonErrors::reloginRetryWindowSeconds + 1) * 1000);
    screen = open();
    ASSERT_TRUE(waitStatus(screen, text("unAuthorizedError")));
    QTest::qWait(100);
    EXPECT_EQ(site.requestsTo("/servicedesk/customer/user/login").size(), 1u);
    EXPECT_EQ(site.requestsTo(kDetailsModels).size(), 2u);
    EXPECT_FALSE(screen->activityIndicatorView->isAnimating());
    EXPECT_EQ(alert(), nullptr);
    EXPECT_TRUE(CoreDataStack().fetchOrCreate<UserInfo>()->url) << "a refusal is no sign-out";
}

TEST_F(DetailsUiTest, WithoutStoredCredentialsAnEndedSessionOffersOnlyToSignOut)
{
    storeSite(serverUrl());
    site.script("POST", kDetailsModels, Reply::empty(401));
    open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return alert() != nullptr; }, 10000));
    EXPECT_EQ(alert()->alertTitle(), text("unAuthorizedError"));
    EXPECT_TRUE(site.requestsTo("/servicedesk/customer/user/login").empty());
    ASSERT_TRUE(alert()->triggerAction(text("ok")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !CoreDataStack().fetchOrCreate<UserInfo>()->url; }, 10000));
}

TEST_F(DetailsUiTest, WithoutAPortalNothingLoadsUntilAPullWhichExplainsWhy)
{
    storeSite(serverUrl());
    RecordingDetails *screen = open(QStringLiteral("SD-12"), QString());
    QTest::qWait(50);
    EXPECT_TRUE(site.requests().empty());
    EXPECT_EQ(shownStatus(screen), QString());
    screen->refreshController->pull();
    ASSERT_TRUE(waitStatus(screen, text("updateAddOn")));
    EXPECT_FALSE(screen->refreshController->isRefreshing());
    EXPECT_FALSE(screen->activityIndicatorView->isAnimating());
    EXPECT_TRUE(site.requests().empty());
}

TEST_F(DetailsUiTest, OpenedForACommentTheBoxIsOpenOnTheActivitiesTabAndBackClosesIt)
{
    storeSite(serverUrl());
    RecordingDetails *screen = open(QStringLiteral("SD-12"), QStringLiteral("3"), true);
    EXPECT_EQ(screen->segmentController->selectedSegmentIndex(), 1);
    ASSERT_TRUE(screen->viewComment);
    EXPECT_TRUE(screen->viewComment->isVisible());
    EXPECT_FALSE(screen->actionButton->isVisible());
    EXPECT_EQ(screen->navigationItem()->title(), text("addComment"));
    ASSERT_TRUE(waitFilled(screen));
    EXPECT_EQ(screen->navigationItem()->title(), text("addComment")) << "the load keeps the box";
    ASSERT_TRUE(UiDriver::type(screen->viewComment->commentTextView(), QStringLiteral("Still jams")));
    grab(QStringLiteral("comment-phone"));

    ASSERT_TRUE(UiDriver::clickText(window.get(), u' ' + text("back")));
    QTest::qWait(0);
    EXPECT_FALSE(screen->viewComment);
    EXPECT_EQ(screen->navigationItem()->title(), QStringLiteral("SD-12"));
    EXPECT_TRUE(screen->actionButton->isVisible());
    EXPECT_EQ(window->topLayer(), navigation) << "the first back only closes the box";
}

TEST_F(DetailsUiTest, ABoxOpenedBeforeTheRequestWasReadSendsToTheIdTheLoadRead)
{
    storeSite(serverUrl());
    RecordingDetails *screen = open(QStringLiteral("DESK-1"), QStringLiteral("1"), true);
    ASSERT_TRUE(screen->viewComment);
    EXPECT_EQ(screen->viewComment->issueId, QStringLiteral("DESK-1")) << "what the opener knew";
    ASSERT_TRUE(waitFilled(screen));
    ASSERT_TRUE(UiDriver::type(screen->viewComment->commentTextView(), QStringLiteral("hi")));
    ASSERT_TRUE(UiDriver::click(screen->viewComment->submitButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.requestsTo("/rest/servicedeskapi/request/10010/comment").size() == 1u; },
                                10000));
    for (const auto &request : site.requestsTo("/rest/servicedeskapi/request/DESK-1/attachment"))
        EXPECT_EQ(request.method, "GET") << "only the load's read of the request's files";
}

TEST_F(DetailsUiTest, TabsSwitchByTapAndAnEmptyActivityListSaysSo)
{
    storeSite(serverUrl());
    RecordingDetails *screen = open();
    ASSERT_TRUE(waitFilled(screen));
    ASSERT_TRUE(UiDriver::clickText(window.get(), text("activities")));
    EXPECT_EQ(screen->segmentController->selectedSegmentIndex(), 1);
    EXPECT_EQ(shownStatus(screen), text("noComments"));
    EXPECT_TRUE(screen->actionButton->isVisible());
    EXPECT_EQ(screen->scrollViewBottomConstraint, 80);
    grab(QStringLiteral("activities-empty-phone"));

    ASSERT_TRUE(UiDriver::clickText(window.get(), text("details")));
    EXPECT_EQ(shownStatus(screen), QString());
    EXPECT_FALSE(screen->actionButton->isVisible());
    EXPECT_EQ(screen->scrollViewBottomConstraint, 10);

    // The floating button opens the comment box.
    ASSERT_TRUE(UiDriver::clickText(window.get(), text("activities")));
    ASSERT_TRUE(UiDriver::click(screen->actionButton));
    ASSERT_TRUE(screen->viewComment);
    EXPECT_EQ(screen->navigationItem()->title(), text("addComment"));
}

TEST_F(DetailsUiTest, TwoOverlappingLoadsBuildOnceAndAPullNeverStartsTheSpinner)
{
    storeSite(serverUrl());
    // The first load's models answer comes late: the pull's answers are in before it.
    site.script("POST", kDetailsModels,
                Reply::json(R"({"reqDetails":{"issue":{"key":"OLD-1","id":1,"requestTypeId":5}},"portal":{"projectId":10000}})")
                    .withDelay(600),
                1);
    RecordingDetails *screen = open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.requestsTo(kDetailsModels).size() == 1; }));
    EXPECT_TRUE(screen->activityIndicatorView->isAnimating());
    screen->refreshController->pull();
    QTest::qWait(50);
    EXPECT_EQ(site.requestsTo(kDetailsModels).size(), 1u) << "a pull while the load runs is ignored";
    // A reload that does not wait (as after a comment is sent) overlaps the slow load.
    screen->loadDetails(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->renderRequests == 1; }, 10000));
    QTest::qWait(1200);
    EXPECT_EQ(screen->renderRequests, 1) << "the older load's late answer builds nothing";
    EXPECT_EQ(screen->lastIssueKey, QStringLiteral("SD-12"));
    EXPECT_EQ(screen->navigationItem()->title(), QStringLiteral("SD-12"));
    EXPECT_FALSE(screen->activityIndicatorView->isAnimating());
    EXPECT_FALSE(screen->refreshController->isRefreshing());
    EXPECT_EQ(site.requestsTo("/rest/jsdutils/1.0/request-edit-config/10000/5").size(), 1u);

    // A pull alone: the refresh control shows it, never the spinner, on a page too.
    site.script("POST", kDetailsModels, Reply::empty(500), 1);
    bool spun = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &context, [&] {
        if (screen->activityIndicatorView->isAnimating())
            spun = true;
    });
    watch.start(1);
    screen->refreshController->pull();
    ASSERT_TRUE(waitStatus(screen, text("internalServerError")));
    EXPECT_FALSE(spun);
    EXPECT_FALSE(screen->refreshController->isRefreshing());
}

// One flick of the wheel is one pull, however many steps it has, and a pull while the
// screen loads asks nothing more of the site.
TEST_F(DetailsUiTest, AFlickOfTheWheelPullsOnceAndNotWhileTheScreenLoads)
{
    storeSite(serverUrl());
    site.script("POST", kDetailsModels,
                Reply::json(R"({"reqDetails":{"issue":{"key":"SD-12","id":1,"requestTypeId":5}},"portal":{"projectId":10000}})")
                    .withDelay(400),
                1);
    RecordingDetails *screen = open();
    const auto flick = [&](int steps) {
        QWidget *viewport = screen->scrollView->viewport();
        const QPointF at(viewport->width() / 2.0, 40);
        for (int i = 0; i < steps; ++i) {
            QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
        }
        QTest::qWait(50);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.requestsTo(kDetailsModels).size() == 1; }));
    flick(5);
    EXPECT_EQ(site.requestsTo(kDetailsModels).size(), 1u) << "pulled while the first load ran";
    ASSERT_TRUE(waitFilled(screen));

    services->clock().advance(platform::RefreshControl::gestureGapMs);
    flick(5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->renderRequests == 2; }, 10000));
    QTest::qWait(100);
    EXPECT_EQ(site.requestsTo(kDetailsModels).size(), 2u) << "five steps of one flick";
    EXPECT_FALSE(screen->refreshController->isRefreshing());
    flick(3);
    QTest::qWait(100);
    EXPECT_EQ(site.requestsTo(kDetailsModels).size(), 2u) << "the same flick, still turning after its load";

    services->clock().advance(platform::RefreshControl::gestureGapMs);
    flick(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->renderRequests == 3; }, 10000));
    EXPECT_EQ(site.requestsTo(kDetailsModels).size(), 3u) << "a new flick after the wheel rested";
}

// The failure page is in the accessibility tree: its message, and its button, which the
// keyboard reaches and a screen reader presses; F5 reloads as well as the button does.
TEST_F(DetailsUiTest, TheFailurePageIsReadAndWorkedWithoutTheMouse)
{
    storeSite(serverUrl());
    site.script("POST", kDetailsModels, Reply::empty(503), 2);
    RecordingDetails *screen = open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_TRUE(waitStatus(screen, text("unableToConnect")));

    const auto find = &UiDriver::findAccessible;
    QAccessibleInterface *root = QAccessible::queryAccessibleInterface(window.get());
    EXPECT_TRUE(find(root, text("unableToConnect"))) << "the message is not in the tree";
    QAccessibleInterface *refresh = find(root, text("refresh"));
    ASSERT_TRUE(refresh) << "the button is not in the tree";
    EXPECT_EQ(refresh->role(), QAccessible::Button);
    EXPECT_TRUE(refresh->state().focusable);
    auto *button = qobject_cast<QPushButton *>(refresh->object());
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus);

    refresh->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.requestsTo(kDetailsModels).size() == 2; }));
    ASSERT_TRUE(waitStatus(screen, text("unableToConnect")));

    platform::StatusOverlay::current(screen->scrollView)->actionButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    ASSERT_TRUE(waitFilled(screen));
    EXPECT_EQ(site.requestsTo(kDetailsModels).size(), 3u);
    EXPECT_EQ(shownStatus(screen), QString());
}

TEST_F(DetailsUiTest, TheTourStatesOnATabletWidth)
{
    storeSite(serverUrl());
    platform::Device::setIdiomOverride(platform::Device::Idiom::Tablet);
    window->resize(1024, 768);
    site.script("POST", kDetailsModels, Reply::json("{}").withDelay(400), 1);
    RecordingDetails *screen = open();
    QTest::qWait(100);
    grab(QStringLiteral("loading-tablet"));
    ASSERT_TRUE(waitStatus(screen, text("nodetails")));
    grab(QStringLiteral("error-tablet"));
    ASSERT_TRUE(UiDriver::clickText(window.get(), text("refresh")));
    ASSERT_TRUE(waitFilled(screen));
    EXPECT_FALSE(UiDriver::findByText(window.get(), u' ' + text("back"))) << "no back button on a tablet";
    grab(QStringLiteral("filled-tablet"));
    screen->showCommentBox();
    EXPECT_TRUE(UiDriver::findByText(window.get(), u' ' + text("back")));
    grab(QStringLiteral("comment-tablet"));
}

} // namespace

namespace {

// Counts the releases a widget is handed.
class ReleaseCounter : public QObject {
public:
    int releases = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            ++releases;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

TEST_F(DetailsUiTest, OnlyARightwardDragFromTheLeftEdgeClosesTheScreenAndTheReleaseStillArrives)
{
    struct Case {
        const char *what;
        QList<int> xs; // the press, then each point the pointer moves through
        bool closes;
    };
    const Case cases[] = {
        {"a click with a 2 px drift", {10, 12}, false},
        {"a drag not yet 30 px long", {10, 20, 29}, false},
        {"a drag that ends moving left", {10, 40, 70, 50}, false},
        {"a drag begun away from the edge", {30, 60, 90}, false},
        {"a 60 px drag from the edge", {10, 30, 50, 70}, true},
    };
    storeSite(serverUrl());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RecordingDetails *screen = open();
        ASSERT_TRUE(waitFilled(screen));
        QWidget *view = screen->view();
        const int y = view->height() / 2;
        QWidget *under = view->childAt(QPoint(c.xs.first(), y));
        ASSERT_NE(under, nullptr);
        ReleaseCounter counter;
        under->installEventFilter(&counter);
        const auto at = [&](int x) { return under->mapFrom(view, QPoint(x, y)); };
        QTest::mousePress(under, Qt::LeftButton, Qt::NoModifier, at(c.xs.first()));
        for (int i = 1; i < c.xs.size(); ++i)
            QTest::mouseMove(under, at(c.xs.at(i)));
        QTest::mouseRelease(under, Qt::LeftButton, Qt::NoModifier, at(c.xs.last()));
        under->removeEventFilter(&counter);
        EXPECT_EQ(counter.releases, 1) << "the widget under the pointer sees its press end";
        QTest::qWait(20);
        EXPECT_EQ(window->topLayer() != navigation, c.closes);
        if (window->topLayer() == navigation)
            navigation->dismiss(false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->topLayer() != navigation; }));
    }
}

// The status row lists the request's transitions; one chosen and sent with Done brings
// the user back to the request, loaded again in its new status, with nothing left to move to.
TEST_F(DetailsUiTest, ATransitionFromTheStatusRowReloadsTheRequestInItsNewStatus)
{
    storeSite(serverUrl());
    RecordingDetails *screen = open(QStringLiteral("DESK-1"), QStringLiteral("1"), false, true);
    ASSERT_TRUE(waitFilled(screen));
    const auto statusRow = [&] { return screen->view()->findChild<DetailSingleItem *>(QStringLiteral("statusRow")); };
    // The bold status is rich text: what the user reads is its plain text.
    const auto shownStatusText = [&] {
        QTextDocument read;
        read.setHtml(statusRow() ? statusRow()->labelFieldContent()->text() : QString());
        return read.toPlainText();
    };
    const auto statusShownAs = [&](const QString &status) {
        return QTest::qWaitFor([&] { return shownStatusText() == status; }, 10000);
    };
    ASSERT_TRUE(statusShownAs(QStringLiteral("Waiting for support"))) << shownStatusText().toStdString();
    const auto transitions = [&]() -> DefaultPopUp * {
        return alert() ? qobject_cast<DefaultPopUp *>(alert()->contentViewController()) : nullptr;
    };
    const auto commentScreen = [&] { return qobject_cast<Comment *>(navigation->topViewController()); };

    ASSERT_TRUE(UiDriver::click(statusRow()->labelFieldContent()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return transitions() != nullptr; }, 10000));
    ASSERT_TRUE(UiDriver::click(transitions()->tableView()->cellForRow({0, 0})));
    ASSERT_TRUE(QTest::qWaitFor([&] { return commentScreen() != nullptr && !alert(); }));
    const int loadsBefore = screen->renderRequests;
    ASSERT_TRUE(UiDriver::clickText(window.get(), text("done")));

    ASSERT_TRUE(QTest::qWaitFor([&] { return navigation->topViewController() == screen; }, 10000));
    ASSERT_TRUE(waitFilled(screen, loadsBefore + 1));
    EXPECT_TRUE(statusShownAs(QStringLiteral("Canceled"))) << shownStatusText().toStdString();
    EXPECT_EQ(site.requestsTo("/rest/servicedeskapi/request/DESK-1/transition/").size(), 1u);

    ASSERT_TRUE(UiDriver::click(statusRow()->labelFieldContent()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return alert() != nullptr; }, 10000));
    EXPECT_EQ(alert()->alertTitle(), text("noTransition"));
}

// Back from the transition's comment screen before the site has answered: the transition is
// the session's, so the request screen shows how it ended once the answer comes, the new
// status or the failure.
TEST_F(DetailsUiTest, BackBeforeATransitionIsAnsweredStillShowsItsOutcomeOnTheRequestScreen)
{
    const std::string kTransition = "/rest/servicedeskapi/request/DESK-1/transition/";
    struct Case {
        const char *what;
        bool refused;
        const char *statusAfter;
    };
    storeSite(serverUrl());
    for (const Case &c : {Case{"refused", true, "Waiting for support"}, Case{"went through", false, "Canceled"}}) {
        SCOPED_TRACE(c.what);
        RecordingDetails *screen = open(QStringLiteral("DESK-1"), QStringLiteral("1"), false, true);
        ASSERT_TRUE(waitFilled(screen));
        const auto statusRow = [&] { return screen->view()->findChild<DetailSingleItem *>(QStringLiteral("statusRow")); };
        const auto shownStatusText = [&] {
            QTextDocument read;
            read.setHtml(statusRow() ? statusRow()->labelFieldContent()->text() : QString());
            return read.toPlainText();
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownStatusText() == QStringLiteral("Waiting for support"); }, 10000));
        const auto transitions = [&]() -> DefaultPopUp * {
            return alert() ? qobject_cast<DefaultPopUp *>(alert()->contentViewController()) : nullptr;
        };
        ASSERT_TRUE(UiDriver::click(statusRow()->labelFieldContent()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return transitions() != nullptr; }, 10000));
        ASSERT_TRUE(UiDriver::click(transitions()->tableView()->cellForRow({0, 0})));
        ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<Comment *>(navigation->topViewController()) && !alert(); }));
        if (c.refused)
            site.script("POST", kTransition, Reply::json(R"({"errorMessage":"Not now"})", 400), 1);
        site.hold("POST", kTransition);
        const int loadsBefore = screen->renderRequests;
        ASSERT_TRUE(UiDriver::clickText(window.get(), text("done")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return site.heldAnswers("POST", kTransition) == 1; }, 5000));

        navigation->popViewController(false);
        ASSERT_EQ(navigation->topViewController(), screen);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !qobject_cast<Comment *>(navigation->topViewController()); }));
        site.release("POST", kTransition);

        if (c.refused) {
            ASSERT_TRUE(QTest::qWaitFor([this] { return alert() != nullptr; }, 10000));
            EXPECT_EQ(alert()->alertTitle(), text("errorInTransition"));
            ASSERT_TRUE(UiDriver::clickText(alert()->view(), text("ok")));
            ASSERT_TRUE(QTest::qWaitFor([this] { return alert() == nullptr; }));
            EXPECT_EQ(screen->renderRequests, loadsBefore);
        } else {
            ASSERT_TRUE(waitFilled(screen, loadsBefore + 1)) << "read again once the site has answered";
        }
        EXPECT_EQ(shownStatusText(), QString::fromLatin1(c.statusAfter));
        navigation->dismiss(false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->topLayer() != navigation; }));
    }
}
