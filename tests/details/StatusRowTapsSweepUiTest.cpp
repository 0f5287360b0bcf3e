/*
 * Holds back the server's replies to two taps on one status row and releases them in a chosen
 * order, to check which reply reaches the screen. SetUp installs a route whose handler numbers
 * each request at a shared gate, and the test body then releases replies by that number. The
 * number also decides the reply's content, so the text and id on screen tell which tap they came
 * from. The body must see each request arrive before it goes on, since the numbering follows
 * arrival.
 */
#include "DetailsScreenFixture.h"

#include "details/Comment.h"
#include "details/DetailSingleItem.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "support/HeldAnswerGate.h"
#include "ui/DefaultPopUp.h"

#include <QLabel>

#include <memory>

// The request screen's status row tapped twice before the first list of transitions comes,
// the answers let go in either order, the first one answered, refused or dropped: only the
// second tap's list shows, nothing of the first (not its failure) shows over it or over
// the comment screen the user goes on to.
namespace {

const char *kStatusRowTransitions = "/rest/servicedeskapi/request/DESK-1/transition";

enum class StatusRowOrder { FirstAnswersFirst, FirstAnswersLast };
enum class StatusRowFate { Answered, Refused, Dropped };

struct StatusRowCase {
    StatusRowOrder order;
    StatusRowFate fate;
};

// Serves both as the printed value and as the test name suffix, so it keeps to letters and must
// differ for each case. For example, {FirstAnswersLast, Refused} gives
// "FirstAnswersLastFirstRefused".
std::string statusRowText(const StatusRowCase &c)
{
    return std::string(c.order == StatusRowOrder::FirstAnswersFirst ? "FirstAnswersFirst" : "FirstAnswersLast") + "First"
           + (c.fate == StatusRowFate::Answered ? "Answered" : c.fate == StatusRowFate::Refused ? "Refused" : "Dropped");
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// StatusRowCase.
void PrintTo(const StatusRowCase &c, std::ostream *out) { *out << statusRowText(c); }

class StatusRowTapsSweep : public DetailsScreenFixture<>, public testing::WithParamInterface<StatusRowCase> {
protected:
    void SetUp() override
    {
        DetailsScreenFixture<>::SetUp();
        // The handler captures its own copies of the gate pointer and the fate, so it never
        // reaches through the fixture and keeps the gate alive for as long as the route holds it.
        std::shared_ptr<HeldAnswerGate> held = gate;
        const StatusRowFate fate = GetParam().fate;
        site.route("GET", kStatusRowTransitions, [held, fate](const testsite::RecordedRequest &) {
            const int number = held->arrive();
            // The fate applies to request 0 alone; later requests get a normal list whatever the
            // case.
            if (number == 0 && fate == StatusRowFate::Refused)
                return testsite::Reply::json(R"({"errorMessage":"The site is busy"})", 500);
            if (number == 0 && fate == StatusRowFate::Dropped) {
                testsite::Reply dropped;
                dropped.drop = true;
                return dropped;
            }
            // Each answer names itself, so the list tells whose it is.
            const std::string name = number == 0 ? "First answer" : "Newest answer";
            // The id is 21 plus the arrival number: the first tap gets 21 and the second 22, which
            // the test checks on the comment screen.
            return testsite::Reply::json(R"({"size":1,"start":0,"limit":50,"isLastPage":true,"values":[{"id":")"
                                         + std::to_string(21 + number) + R"(","name":")" + name + R"("}]})");
        });
    }

    void TearDown() override
    {
        // A failed ASSERT leaves the test body early, perhaps with replies not yet let go, so the
        // gate is closed before the base fixture is torn down.
        gate->close();
        DetailsScreenFixture<>::TearDown();
    }

    // Null when no alert is up or when its content is something other than a DefaultPopUp.
    DefaultPopUp *transitions() const
    {
        return alert() ? qobject_cast<DefaultPopUp *>(alert()->contentViewController()) : nullptr;
    }
    // Gives an empty string when the list or its first cell is absent, so a comparison fails
    // instead of dereferencing null.
    QString firstTransition() const
    {
        DefaultPopUp *shown = transitions();
        auto *cell = shown ? qobject_cast<platform::TableViewCell *>(shown->tableView()->cellForRow({0, 0})) : nullptr;
        return cell ? cell->textLabel()->text() : QString();
    }

    std::shared_ptr<HeldAnswerGate> gate = std::make_shared<HeldAnswerGate>();
};

TEST_P(StatusRowTapsSweep, OnlyTheNewestTapShowsItsList)
{
    const StatusRowCase c = GetParam();
    Details *details = load(QStringLiteral("DESK-1"), QStringLiteral("1"));
    auto *status = details->view()->findChild<DetailSingleItem *>(QStringLiteral("statusRow"));
    ASSERT_TRUE(status);
    ASSERT_TRUE(UiDriver::click(status->labelFieldContent()));
    // Waiting here before the second tap ties number 0 to the first tap and 1 to the second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->arrived() == 1; }, 10000));
    ASSERT_TRUE(UiDriver::click(status->labelFieldContent()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->arrived() == 2; }, 10000));
    const auto newestShown = [&] { return transitions() != nullptr && !details->activityIndicatorView->isAnimating(); };
    if (c.order == StatusRowOrder::FirstAnswersFirst) {
        gate->letGo(0);
        // Nothing appearing can't be waited for as a condition, so the event loop runs for a fixed
        // time to give a stray alert the chance to show.
        QTest::qWait(300);
        EXPECT_EQ(alert(), nullptr) << "the first tap's answer shows nothing";
        gate->letGo(1);
    } else {
        gate->letGo(1);
    }
    ASSERT_TRUE(QTest::qWaitFor(newestShown, 10000));
    EXPECT_EQ(firstTransition(), QStringLiteral("Newest answer"));
    ASSERT_TRUE(UiDriver::click(transitions()->tableView()->cellForRow({0, 0})));
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<Comment *>(navigation->topViewController()) != nullptr; }, 10000));
    auto *comment = qobject_cast<Comment *>(navigation->topViewController());
    ASSERT_TRUE(comment->transitionName);
    EXPECT_EQ(comment->transitionName->id, QStringLiteral("22"));
    // In this order the first reply is let go only once the comment screen is on top, so a late
    // list or failure would appear over that screen.
    if (c.order == StatusRowOrder::FirstAnswersLast) {
        gate->letGo(0);
        QTest::qWait(300);
    }
    EXPECT_EQ(alert(), nullptr) << "no list or failure of the first tap shows";
    EXPECT_FALSE(details->activityIndicatorView->isAnimating());
}

INSTANTIATE_TEST_SUITE_P(EveryOrder, StatusRowTapsSweep,
                         testing::Values(StatusRowCase{StatusRowOrder::FirstAnswersFirst, StatusRowFate::Answered},
                                         StatusRowCase{StatusRowOrder::FirstAnswersFirst, StatusRowFate::Refused},
                                         StatusRowCase{StatusRowOrder::FirstAnswersFirst, StatusRowFate::Dropped},
                                         StatusRowCase{StatusRowOrder::FirstAnswersLast, StatusRowFate::Answered},
                                         StatusRowCase{StatusRowOrder::FirstAnswersLast, StatusRowFate::Refused},
                                         StatusRowCase{StatusRowOrder::FirstAnswersLast, StatusRowFate::Dropped}),
                         [](const testing::TestParamInfo<StatusRowCase> &info) { return statusRowText(info.param); });

} // namespace
