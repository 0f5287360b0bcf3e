#include <gtest/gtest.h>

#include "ui/SwipeableCellScrollView.h"
#include "ui/SwipeableTableViewCell.h"

namespace {

struct ReleaseCase {
    const char *name;
    qreal velocity;
    qreal revealed;
    qreal actionsWidth;
    SwipeableCellState expected;
};

// Where a released drag settles: speed decides first, the distance only when the finger
// was slow (at most 0.5 points per millisecond either way).
const ReleaseCase kReleaseCases[] = {
    {"fast to the left opens from nothing", 0.51, 0, 140, SwipeableCellState::swiped},
    {"fast to the right closes from fully open", -0.51, 148, 140, SwipeableCellState::closed},
    {"exactly half of the actions and the gap opens", 0, 74, 140, SwipeableCellState::swiped},
    {"just under half closes", 0, 73.9, 140, SwipeableCellState::closed},
    {"a speed of exactly 0.5 falls back to the distance", 0.5, 10, 140, SwipeableCellState::closed},
    {"a speed of exactly -0.5 falls back to the distance", -0.5, 100, 140, SwipeableCellState::swiped},
    {"slow and far opens", 0.2, 120, 140, SwipeableCellState::swiped},
    {"no actions: half of the gap opens", 0, 4, 0, SwipeableCellState::swiped},
    {"no actions: less than half of the gap closes", 0, 3, 0, SwipeableCellState::closed},
    {"a pull past the closed edge counts by its size", 0, -80, 140, SwipeableCellState::swiped},
};

TEST(SwipeableTableViewCellDecision, ReleaseSettlesBySpeedThenDistance)
{
    for (const ReleaseCase &c : kReleaseCases)
        EXPECT_EQ(SwipeableTableViewCell::targetState(c.velocity, c.revealed, c.actionsWidth), c.expected)
            << c.name;
}

TEST(SwipeableTableViewCellDecision, OwnDragStartsOnlyForSidewaysGestures)
{
    EXPECT_TRUE(SwipeableCellScrollView::panGestureShouldBegin({20, 5}));
    EXPECT_TRUE(SwipeableCellScrollView::panGestureShouldBegin({-20, 20})) << "a diagonal counts as sideways";
    EXPECT_TRUE(SwipeableCellScrollView::panGestureShouldBegin({0, 0}));
    EXPECT_FALSE(SwipeableCellScrollView::panGestureShouldBegin({5, 20}));
    EXPECT_FALSE(SwipeableCellScrollView::panGestureShouldBegin({0, -1}));
}

TEST(SwipeableCellStateTest, PrintsItsCaseName)
{
    EXPECT_EQ(swipeableCellStateName(SwipeableCellState::closed), u"closed"_qs);
    EXPECT_EQ(swipeableCellStateName(SwipeableCellState::swiped), u"swiped"_qs);
    EXPECT_EQ(int(SwipeableCellState::swiped), 1);
}

} // namespace
