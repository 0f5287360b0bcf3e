#include "session/RestSiteTest.h"

#include "details/Comment.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/SplitViewController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "portals/PushRegistrationSync.h"
#include "requests/Requests.h"
#include "requests/RequestsCells.h"
#include "requests/RequestsStoryboard.h"
#include "site/Bundle.h"
#include "support/HeldAnswerGate.h"
#include "support/QtPrinters.h"
#include "support/UiDriver.h"
#include "RequestListRoutes.h"
#include "ui/ActionItemView.h"
#include "ui/AttachmentPopUp.h"
#include "ui/DefaultPopUp.h"
#include "ui/SwipeableCellActionsView.h"

#include <QTest>

#include <memory>

#include <nlohmann/json.hpp>

// Two taps on a row's actions of the requests list (the status lozenge, "more"), the second
// on another row or the same one before the first's answer, the answers let go in either
// order and the first one answered, refused or dropped: whatever the order, only the second
// tap shows its list, on its own request, and the transition the user then picks goes to
// that request alone. A first answer that comes last comes once the user has picked from
// the newest list: nothing of it may show over the comment screen.
namespace {

const char *kOverlappingTapsModels = "/rest/servicedesk/1/customer/models";

std::string overlappingTapsTransitionPath(const std::string &key)
{
    return "/rest/servicedeskapi/request/" + key + "/transition";
}

// Each request's own transition, so that a list tells which request it belongs to.
struct OverlappingTapsRequest {
    std::string key;
    int id;
    std::string transition;
    std::string transitionId;
};
const OverlappingTapsRequest kOverlappingTapsRequests[] = {{"DESK-1", 10010, "Resolve this issue", "21"},
                                                           {"DESK-2", 10011, "Reopen", "31"}};

const OverlappingTapsRequest &overlappingTapsRequest(const std::string &key)
{
    return key == "DESK-2" ? kOverlappingTapsRequests[1] : kOverlappingTapsRequests[0];
}

std::string overlappingTapsActions(const OverlappingTapsRequest &r)
{
    return R"({"reqDetails":{"issue":{"key":")" + r.key + R"(","id":)" + std::to_string(r.id)
           + R"(},"actionSections":[{"key":"com.atlassian.servicedesk:customer-request-actions","items":[)"
           + R"({"key":"com.atlassian.servicedesk:cr-subscribe-notification","label":"Notify me"},)"
           + R"({"key":"sd-transition-)" + r.transitionId + R"(","label":")" + r.transition
           + R"(","styleClass":"js-trigger-customer-transition","params":{"transitionId":")" + r.transitionId
           + R"("}}]}]}})";
}

std::string overlappingTapsTransitions(const OverlappingTapsRequest &r)
{
    return R"({"size":1,"start":0,"limit":50,"isLastPage":true,"values":[{"id":")" + r.transitionId + R"(","name":")"
           + r.transition + R"("}]})";
}

enum class OverlappingTap { Lozenge, More };
enum class OverlappingOrder { FirstAnswersFirst, FirstAnswersLast };
enum class OverlappingFate { Answered, Refused, Dropped };

struct OverlappingTapsCase {
    OverlappingTap first;
    OverlappingTap second;
    bool sameRow;
    OverlappingOrder order;
    OverlappingFate fate;
};

std::string overlappingTapsText(const OverlappingTapsCase &c)
{
    const auto tap = [](OverlappingTap t) { return t == OverlappingTap::Lozenge ? "Lozenge" : "More"; };
    const char *fate = c.fate == OverlappingFate::Answered ? "Answered" : c.fate == OverlappingFate::Refused ? "Refused" : "Dropped";
    return std::string(tap(c.first)) + "Then" + tap(c.second) + (c.sameRow ? "OnTheSameRow" : "OnAnotherRow")
           + (c.order == OverlappingOrder::FirstAnswersFirst ? "FirstAnswersFirst" : "FirstAnswersLast") + "First" + fate;
}

std::string overlappingTapsName(const testing::TestParamInfo<OverlappingTapsCase> &info)
{
    return overlappingTapsText(info.param);
}

void PrintTo(const OverlappingTapsCase &c, std::ostream *out) { *out << overlappingTapsText(c); }

std::vector<OverlappingTapsCase> overlappingTapsCases()
{
    std::vector<OverlappingTapsCase> cases;
    for (OverlappingTap first : {OverlappingTap::Lozenge, OverlappingTap::More})
        for (OverlappingTap second : {OverlappingTap::Lozenge, OverlappingTap::More})
            for (bool sameRow : {false, true})
                for (OverlappingOrder order : {OverlappingOrder::FirstAnswersFirst, OverlappingOrder::FirstAnswersLast})
                    for (OverlappingFate fate : {OverlappingFate::Answered, OverlappingFate::Refused, OverlappingFate::Dropped})
                        cases.push_back({first, second, sameRow, order, fate});
    return cases;
}

class OverlappingRowTapsSweep : public RestSiteTest, public testing::WithParamInterface<OverlappingTapsCase> {
protected:
    void SetUp() override
    {
        RestSiteTest::SetUp();
        platform::Animations::setEnabled(false);
        Bundle::setLanguage(QStringLiteral("en"));
        platform::Device::setIdiomOverride(platform::Device::Idiom::Phone);
        storeSite(serverUrl());
        routeTaps();
        application = std::make_unique<platform::Application>();
        RequestsStoryboard::registerScreens(application->screens());
        PushRegistrationSync::setObserver([](bool) {});
        auto *tabs = new platform::TabBarController;
        tabs->setViewControllers(
            {application->screens().instantiate(QStringLiteral("requestsTab")), new platform::ViewController});
        window = std::make_unique<platform::Window>();
        window->resize(390, 760);
        window->setRootViewController(tabs);
        tabs->setSelectedIndex(0);
        window->show();
        auto *split = qobject_cast<platform::SplitViewController *>(tabs->viewControllers().first());
        ASSERT_TRUE(split);
        navigation = qobject_cast<platform::NavigationController *>(split->primaryViewController());
        ASSERT_TRUE(navigation);
        list = qobject_cast<Requests *>(navigation->topViewController());
        ASSERT_TRUE(list);
        ASSERT_TRUE(UiDriver::waitUntil([this] { return list->requestArrayDataHolder.size() >= 2 && !list->isLoading(); }, 10000));
        ASSERT_EQ(list->requestArrayDataHolder.at(0).issueKey, QStringLiteral("DESK-1"));
        ASSERT_EQ(list->requestArrayDataHolder.at(1).issueKey, QStringLiteral("DESK-2"));
    }

    void TearDown() override
    {
        gate->close();
        window.reset();
        application.reset();
        PushRegistrationSync::setObserver({});
        platform::Device::setIdiomOverride(std::nullopt);
        RestSiteTest::TearDown();
    }

    // The list's own loads as the site lists them; a row's actions and transitions through the gate.
    void routeTaps()
    {
        std::shared_ptr<HeldAnswerGate> held = gate;
        testsite::FakeSite *served = &site;
        const OverlappingFate fate = GetParam().fate;
        const auto answer = [held, fate](const std::string &body) {
            const int number = held->arrive();
            if (number == 0 && fate == OverlappingFate::Refused)
                return testsite::Reply::json(R"({"errorMessage":"The site is busy"})", 500);
            if (number == 0 && fate == OverlappingFate::Dropped) {
                testsite::Reply dropped;
                dropped.drop = true;
                return dropped;
            }
            return testsite::Reply::json(body);
        };
        site.route("POST", kOverlappingTapsModels, [served, answer](const testsite::RecordedRequest &request) {
            const nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
            if (body.is_object() && body["options"].contains("reqDetails"))
                return answer(overlappingTapsActions(overlappingTapsRequest(body["options"]["reqDetails"].value("key", ""))));
            nlohmann::json out = nlohmann::json::object();
            if (body.is_object() && body["models"].is_array())
                for (const nlohmann::json &model : body["models"])
                    if (model.is_string() && testsite::RequestListRoutes::answers(model.get<std::string>())) {
                        const std::string text = testsite::RequestListRoutes::model(*served, model.get<std::string>(), request);
                        if (!text.empty())
                            out[model.get<std::string>()] = nlohmann::json::parse(text, nullptr, false);
                    }
            return testsite::Reply::json(out.dump());
        });
        for (const OverlappingTapsRequest &r : kOverlappingTapsRequests) {
            const std::string body = overlappingTapsTransitions(r);
            site.route("GET", overlappingTapsTransitionPath(r.key),
                       [answer, body](const testsite::RecordedRequest &) { return answer(body); });
            // The site takes a transition at the address with its trailing slash.
            site.route("POST", overlappingTapsTransitionPath(r.key) + "/",
                       [](const testsite::RecordedRequest &) { return testsite::Reply::empty(204); });
        }
    }

    RequestsCells *row(int index) const { return qobject_cast<RequestsCells *>(list->tableView->cellForRow({0, index})); }

    bool tap(OverlappingTap kind, int index)
    {
        RequestsCells *cell = row(index);
        if (!cell)
            return false;
        if (kind == OverlappingTap::Lozenge)
            return UiDriver::click(cell->transitionView);
        // Swiped open, its first action is "more", as a user finds it.
        cell->showSwipeActions(false);
        if (!UiDriver::waitUntil([cell] { return cell->state() == SwipeableCellState::swiped; }))
            return false;
        const auto items = cell->actionsView()->actionItemViews();
        return !items.isEmpty() && UiDriver::click(items.at(0));
    }

    platform::AlertController *sheet() const { return platform::AlertController::topAlert(window.get()); }
    // The list a sheet shows: a request's transitions from the lozenge, its actions from "more".
    platform::TableView *shownList() const
    {
        platform::AlertController *shown = sheet();
        if (!shown)
            return nullptr;
        if (auto *transitions = qobject_cast<DefaultPopUp *>(shown->contentViewController()))
            return transitions->tableView();
        if (auto *actions = qobject_cast<AttachmentPopUp *>(shown->contentViewController()))
            return actions->tableView();
        return nullptr;
    }
    QStringList shownTitles() const
    {
        QStringList titles;
        platform::TableView *table = shownList();
        for (int r = 0; table && r < table->numberOfRows(0); ++r)
            if (auto *cell = qobject_cast<platform::TableViewCell *>(table->cellForRow({0, r})))
                titles << cell->textLabel()->text();
        return titles;
    }
    size_t transitionsSent(const std::string &key) const
    {
        size_t sent = 0;
        for (const auto &r : site.requestsTo(overlappingTapsTransitionPath(key) + "/"))
            sent += r.method == "POST";
        return sent;
    }

    std::shared_ptr<HeldAnswerGate> gate = std::make_shared<HeldAnswerGate>();
    std::unique_ptr<platform::Application> application;
    std::unique_ptr<platform::Window> window;
    platform::NavigationController *navigation = nullptr;
    Requests *list = nullptr;
};

TEST_P(OverlappingRowTapsSweep, OnlyTheNewestTapActsOnItsOwnRequest)
{
    const OverlappingTapsCase c = GetParam();
    const int secondRow = c.sameRow ? 0 : 1;
    const OverlappingTapsRequest &chosen = kOverlappingTapsRequests[secondRow];
    const OverlappingTapsRequest &other = kOverlappingTapsRequests[1 - secondRow];

    ASSERT_TRUE(tap(c.first, 0));
    ASSERT_TRUE(UiDriver::waitUntil([&] { return gate->arrived() == 1; }, 10000));
    ASSERT_TRUE(tap(c.second, secondRow));
    ASSERT_TRUE(UiDriver::waitUntil([&] { return gate->arrived() == 2; }, 10000));
    // What the user tapped last is all that may show: nothing shows before its answer.
    const auto newestShown = [&] { return shownList() != nullptr && !list->activityIndicatorView->isAnimating(); };
    if (c.order == OverlappingOrder::FirstAnswersFirst) {
        gate->letGo(0);
        QTest::qWait(300);
        EXPECT_EQ(sheet(), nullptr) << "the first tap's answer shows nothing";
        EXPECT_TRUE(list->activityIndicatorView->isAnimating()) << "the newest tap is still on its way";
        gate->letGo(1);
        ASSERT_TRUE(UiDriver::waitUntil(newestShown, 10000));
    } else {
        gate->letGo(1);
        ASSERT_TRUE(UiDriver::waitUntil(newestShown, 10000));
    }

    const QString transition = QString::fromStdString(chosen.transition);
    if (c.second == OverlappingTap::Lozenge)
        EXPECT_EQ(shownTitles(), QStringList{transition});
    else
        EXPECT_EQ(shownTitles(), (QStringList{QStringLiteral("Notify me"), transition}));
    EXPECT_FALSE(list->activityIndicatorView->isAnimating());

    const int at = int(shownTitles().indexOf(transition));
    ASSERT_GE(at, 0);
    ASSERT_TRUE(UiDriver::click(shownList()->cellForRow({0, at})));
    ASSERT_TRUE(UiDriver::waitUntil([&] { return qobject_cast<Comment *>(navigation->topViewController()); }, 10000));
    auto *comment = qobject_cast<Comment *>(navigation->topViewController());
    EXPECT_EQ(comment->issueId, QString::fromStdString(chosen.key));
    ASSERT_TRUE(comment->transitionName);
    EXPECT_EQ(comment->transitionName->id, QString::fromStdString(chosen.transitionId));
    if (c.order == OverlappingOrder::FirstAnswersLast) {
        // The first tap's answer comes once the user has moved on with the newest one.
        gate->letGo(0);
        QTest::qWait(300);
    }
    EXPECT_EQ(sheet(), nullptr) << "no list or failure of the other tap shows";

    ASSERT_TRUE(UiDriver::clickText(window.get(), Bundle::localized(QStringLiteral("done"))));
    ASSERT_TRUE(UiDriver::waitUntil([&] { return transitionsSent(chosen.key) == 1; }, 10000));
    ASSERT_TRUE(UiDriver::waitUntil([&] { return navigation->topViewController() == list && !list->isLoading(); }, 10000));
    QTest::qWait(100);
    EXPECT_EQ(transitionsSent(chosen.key), 1u) << "one call for what the user chose";
    if (!c.sameRow)
        EXPECT_EQ(transitionsSent(other.key), 0u) << "nothing moves the request the user did not tap last";
    EXPECT_EQ(sheet(), nullptr) << "no failure of the first tap is said";
}

INSTANTIATE_TEST_SUITE_P(EveryPair, OverlappingRowTapsSweep, testing::ValuesIn(overlappingTapsCases()), overlappingTapsName);

} // namespace
