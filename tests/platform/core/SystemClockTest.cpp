#include "platform/core/SystemClock.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each case starts a 0 ms shot, then a marker shot started after it; once the marker has
// fired, the first would have fired too if it was going to.
TEST(SystemClockTest, ZeroShotFiresUnlessCancelledOrItsContextIsGone)
{
    struct Case {
        const char *what;
        bool cancel;
        bool destroyContext;
        bool expectFired;
    };
    const Case cases[] = {
            {"plain", false, false, true},
            {"cancelled", true, false, false},
            {"context destroyed", false, true, false},
    };
    platform::SystemClock clock;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QObject marker;
        auto ctx = std::make_unique<QObject>();
        bool fired = false;
        bool markerFired = false;
        const quint64 id = clock.singleShot(0, ctx.get(), [&] { fired = true; });
        clock.singleShot(0, &marker, [&] { markerFired = true; });
        if (c.cancel)
            clock.cancel(id);
        if (c.destroyContext)
            ctx.reset();
        EXPECT_FALSE(fired) << "never synchronously";
        ASSERT_TRUE(QTest::qWaitFor([&] { return markerFired; }, 5000));
        EXPECT_EQ(fired, c.expectFired);
    }
}

} // namespace
