/*
 * Runs one parameterised test over a table of cases, each pairing a way of loading with the desk
 * requests, first row and row count expected from it. The fake site lists the models as portals 1
 * to 30 but the desks as ids 30 down to 1, so a list headed by Portal 30 shows that the desks'
 * order was applied. The test signs in and sets the site's answers before the tab opens, drives
 * the loads through PortalsScreenTest, then compares the recorded request targets and the rows on
 * screen.
 */
#include "PortalsScreenTest.h"

#include "platform/ui/EmptyStatePage.h"
#include "platform/ui/RefreshControl.h"

#include <QSet>

#include <string>
#include <vector>

// The home tab's portals and the pages of service desks that order them: each way the list
// is asked for (its first load, a load of several pages, an empty answer, a failed load then
// the button of its page, a pull while the first load is on its way, which that load's
// spinner refuses, a pull after it) asks the site for the pages it promises, from the first,
// and the list shows the answer to the newest ask.
namespace {

using testsite::Reply;

const char *kPortalsPagesModels = "/rest/servicedesk/1/customer/models";
const char *kPortalsPagesDesks = "/rest/servicedeskapi/servicedesk";

enum class PortalsPagesWay { FirstLoad, EveryPage, EmptyAnswer, FailedLoadThenItsButton, PullDuringTheFirstLoad, PullAfterIt };

struct PortalsPagesCase {
    const char *name;
    PortalsPagesWay way;
    // The desks' pages asked for, in order.
    std::vector<std::string> asked;
    // The first row and how many.
    QString firstRow;
    int rows;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct; a failure then prints the case's name instead of raw bytes.
void PrintTo(const PortalsPagesCase &c, std::ostream *out) { *out << c.name; }

// These strings are defined above the table because it copies them during static initialisation,
// which runs in order of definition within a file.
const std::string kPortalsPagesFirst = kPortalsPagesDesks;
const std::string kPortalsPagesSecond = std::string(kPortalsPagesDesks) + "?start=25";

// The empty case expects a null QString because value(0) of an empty list gives a
// default-constructed one. A row's request list covers all loads of the case, so PullAfterIt names
// both pages twice.
const std::vector<PortalsPagesCase> kPortalsPagesCases = {
    {"FirstLoad", PortalsPagesWay::FirstLoad, {kPortalsPagesFirst}, QStringLiteral("Portal 30"), 30},
    {"EveryPage", PortalsPagesWay::EveryPage, {kPortalsPagesFirst, kPortalsPagesSecond}, QStringLiteral("Portal 30"), 30},
    {"EmptyAnswer", PortalsPagesWay::EmptyAnswer, {kPortalsPagesFirst}, QString(), 0},
    {"FailedLoadThenItsButton", PortalsPagesWay::FailedLoadThenItsButton, {kPortalsPagesFirst, kPortalsPagesFirst},
     QStringLiteral("Portal 30"), 30},
    {"PullDuringTheFirstLoad", PortalsPagesWay::PullDuringTheFirstLoad, {kPortalsPagesFirst}, QStringLiteral("Portal 30"), 30},
    {"PullAfterIt", PortalsPagesWay::PullAfterIt, {kPortalsPagesFirst, kPortalsPagesSecond, kPortalsPagesFirst, kPortalsPagesSecond},
     QStringLiteral("Portal 30"), 30},
};

// The models' portals 1 to 30.
std::string portalsPagesModels()
{
    std::string list;
    for (int id = 1; id <= 30; ++id)
        list += std::string(id > 1 ? "," : "") + R"({"id":")" + std::to_string(id) + R"(","name":"Portal )" + std::to_string(id) + R"("})";
    return R"({"portals":[)" + list + R"(],"user":{}})";
}

// The desks, `perPage` a page, naming the portals from 30 down.
Reply portalsPagesDesks(const testsite::RecordedRequest &request, int perPage)
{
    // A request without start= is for the first page. The offset 6 skips the length of "start=",
    // and stoi stops at the first character that is not a digit, so further parameters do no harm.
    const std::string::size_type at = request.query.find("start=");
    const int start = at == std::string::npos ? 0 : std::stoi(request.query.substr(at + 6));
    std::string values;
    // With 25 a page, start 0 gives ids 30 to 6 and start 25 gives ids 5 to 1; the bound of 30
    // cuts the second page short.
    for (int i = start; i < std::min(start + perPage, 30); ++i)
        values += std::string(i > start ? "," : "") + R"({"id":")" + std::to_string(30 - i) + R"("})";
    // For start 25 and 25 a page, size is min(25, 5) = 5 and isLastPage is true since 50 >= 30;
    // for start 0 it is false, which makes the list ask for the second page.
    return Reply::json(R"({"size":)" + std::to_string(std::min(perPage, 30 - start)) + R"(,"start":)" + std::to_string(start)
                       + R"(,"limit":)" + std::to_string(perPage) + R"(,"isLastPage":)" + (start + perPage >= 30 ? "true" : "false")
                       + R"(,"values":[)" + values + "]}");
}

class PortalsPagesSweep : public PortalsScreenTest, public ::testing::WithParamInterface<PortalsPagesCase> {};

} // namespace

TEST_P(PortalsPagesSweep, EachAskNamesThePagesItPromisesAndTheNewestAnswerIsShown)
{
    const PortalsPagesCase &c = GetParam();
    signIn();
    // 25 a page splits the 30 desks over two requests, while 50 fits them into one.
    const int perPage = c.way == PortalsPagesWay::EveryPage || c.way == PortalsPagesWay::PullAfterIt ? 25 : 50;
    site.route("GET", kPortalsPagesDesks, [perPage](const testsite::RecordedRequest &r) { return portalsPagesDesks(r, perPage); });
    // An object without portals stands for the empty answer, and the full list below is then not
    // scripted, so the table must stay empty.
    if (c.way == PortalsPagesWay::EmptyAnswer)
        site.script("POST", kPortalsPagesModels, Reply::json("{}"));
    else if (c.way == PortalsPagesWay::FailedLoadThenItsButton)
        site.script("POST", kPortalsPagesModels, Reply::html("<html><body>Internal error</body></html>", 500), 1);
    // For the failed load this comes after the single 500 reply, so the first load fails and the
    // button's load gets the full list.
    if (c.way != PortalsPagesWay::EmptyAnswer)
        site.script("POST", kPortalsPagesModels, Reply::json(portalsPagesModels()));
    switch (c.way) {
    case PortalsPagesWay::FirstLoad:
    case PortalsPagesWay::EveryPage:
        open();
        break;
    case PortalsPagesWay::EmptyAnswer: {
        open();
        platform::EmptyStatePage *page = platform::EmptyStatePage::of(portals->tableViewList);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->isVisible(); }));
        break;
    }
    case PortalsPagesWay::FailedLoadThenItsButton: {
        open();
        platform::EmptyStatePage *page = platform::EmptyStatePage::of(portals->tableViewList);
        ASSERT_NE(page, nullptr);
        // The first load has already ended inside open(); this waits for its page to show.
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->isVisible(); }));
        ASSERT_TRUE(UiDriver::clickText(window.get(), text("tapAgain"))) << UiDriver::visibleTexts(window.get()).join(u'|').toStdString();
        // The count runs from the opening of the tab: the failed load was the first, the button's
        // load is the second.
        ASSERT_TRUE(waitForLoads(2));
        EXPECT_FALSE(page->isVisible());
        break;
    }
    case PortalsPagesWay::PullDuringTheFirstLoad:
        // The hold is placed before the tab opens, so the first load is certain to be still
        // waiting when the pull comes.
        site.hold("GET", kPortalsPagesDesks);
        open(false);
        services->clock().advance(Portals::firstLoadDelayMs);
        ASSERT_TRUE(QTest::qWaitFor([&] { return site.heldAnswers("GET", kPortalsPagesDesks) == 1; }, 5000));
        portals->refreshController->pull();
        // Gives a second load, had the pull started one, time to send its request; the wait after
        // the release does the same, and the expected single request would then not match.
        QTest::qWait(100);
        site.release("GET", kPortalsPagesDesks);
        ASSERT_TRUE(waitForLoads(1));
        QTest::qWait(100);
        break;
    case PortalsPagesWay::PullAfterIt:
        open();
        portals->refreshController->pull();
        ASSERT_TRUE(waitForLoads(2));
        break;
    }
    // An ASSERT inside open() returns from open() alone, so its failure has to be checked here
    // before the rows are read.
    ASSERT_FALSE(HasFatalFailure());
    std::vector<std::string> asked;
    for (const testsite::RecordedRequest &r : site.requestsTo(kPortalsPagesDesks))
        asked.push_back(r.target);
    EXPECT_EQ(asked, c.asked);
    const QStringList names = rowNames();
    EXPECT_EQ(names.size(), c.rows);
    EXPECT_EQ(names.value(0), c.firstRow);
    // The set drops repeated names, so the sizes agree when every name is distinct.
    EXPECT_EQ(names.size(), QSet<QString>(names.cbegin(), names.cend()).size()) << "no portal listed twice";
}

INSTANTIATE_TEST_SUITE_P(EveryWayOfAsking, PortalsPagesSweep, ::testing::ValuesIn(kPortalsPagesCases),
                         [](const ::testing::TestParamInfo<PortalsPagesCase> &info) { return std::string(info.param.name); });
