#include "platform/core/ManualClock.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct ManualClockTest : ::testing::Test {
    platform::ManualClock clock;
    QObject ctx;
    QStringList fired;
    const QDateTime start = clock.now();

    // Records the name and the moment (ms after start) the timer fired at.
    std::function<void()> record(const QString &name)
    {
        return [this, name] { fired << QStringLiteral("%1@%2").arg(name).arg(start.msecsTo(clock.now())); };
    }
};

TEST_F(ManualClockTest, TimersFireInDueOrderAsAdvancePassesThem)
{
    clock.singleShot(300, &ctx, record(QStringLiteral("c")));
    clock.singleShot(100, &ctx, record(QStringLiteral("a")));
    clock.singleShot(200, &ctx, record(QStringLiteral("b")));
    clock.singleShot(100, &ctx, record(QStringLiteral("a2")));   // same due time: order of starting
    clock.singleShot(-5, &ctx, record(QStringLiteral("now")));

    clock.advance(150);
    EXPECT_EQ(fired, (QStringList{QStringLiteral("now@0"), QStringLiteral("a@100"), QStringLiteral("a2@100")}));
    EXPECT_EQ(start.msecsTo(clock.now()), 150);
    clock.advance(150);
    EXPECT_EQ(fired.mid(3), (QStringList{QStringLiteral("b@200"), QStringLiteral("c@300")}));
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(ManualClockTest, ATimerStartedByAnotherFiresInTheSameAdvanceWhenDue)
{
    clock.singleShot(100, &ctx, [this] {
        record(QStringLiteral("first"))();
        clock.singleShot(50, &ctx, record(QStringLiteral("chained")));
        clock.singleShot(0, &ctx, record(QStringLiteral("immediate")));
        clock.singleShot(500, &ctx, record(QStringLiteral("later")));
    });
    clock.advance(200);
    EXPECT_EQ(fired, (QStringList{QStringLiteral("first@100"), QStringLiteral("immediate@100"),
                                  QStringLiteral("chained@150")}));
    EXPECT_EQ(clock.pendingTimers(), 1);
}

TEST_F(ManualClockTest, CancelledTimersAndTimersOfDestroyedContextsDoNotFire)
{
    auto gone = std::make_unique<QObject>();
    const quint64 cancelled = clock.singleShot(10, &ctx, record(QStringLiteral("cancelled")));
    clock.singleShot(10, gone.get(), record(QStringLiteral("orphan")));
    clock.singleShot(10, &ctx, record(QStringLiteral("kept")));
    clock.cancel(cancelled);
    gone.reset();
    clock.advance(10);
    EXPECT_EQ(fired, QStringList{QStringLiteral("kept@10")});
}

} // namespace
