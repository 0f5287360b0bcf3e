#include "platform/core/Promise.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Failure {
    int code = 0;
};
using P = platform::Promise<int, Failure>;

// Lets queued deliveries run.
void settle() { QCoreApplication::processEvents(); QCoreApplication::processEvents(); }

TEST(PromiseTest, ThenChainsValuesAndPromisesAndPassesRejectionsThrough)
{
    QObject ctx;
    std::vector<QString> seen;
    auto [start, resolver] = P::pending();
    start.then(&ctx, [](const int &v) { return v * 2; })
        .then(&ctx, [](const int &v) { return P::resolved(v + 1); })
        .then(&ctx, [](const int &v) { return QString::number(v); })
        .done(&ctx, [&](const QString &v) { seen.push_back(QStringLiteral("done ") + v); })
        .finally(&ctx, [&] { seen.push_back(QStringLiteral("finally")); });
    EXPECT_TRUE(seen.empty()) << "nothing runs before the promise settles";
    resolver.fulfil(20);
    resolver.reject(Failure{1});   // the first settlement wins
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen.size() == 2; }, 1000));
    EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("done 41"), QStringLiteral("finally")}));

    int caught = 0;
    bool thenRan = false;
    P::rejected(Failure{7})
        .then(&ctx, [&](const int &v) { thenRan = true; return v; })
        .catchError(&ctx, [&](const Failure &f) { caught = f.code; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return caught == 7; }, 1000));
    EXPECT_FALSE(thenRan);
}

TEST(PromiseTest, CallbacksRunOnALaterTurnEvenWhenAlreadySettled)
{
    QObject ctx;
    bool ran = false;
    P::resolved(1).done(&ctx, [&](const int &) { ran = true; });
    EXPECT_FALSE(ran);
    settle();
    EXPECT_TRUE(ran);
}

TEST(PromiseTest, RecoverReplacesARejection)
{
    QObject ctx;
    int value = 0;
    P::rejected(Failure{3}).recover(&ctx, [](const Failure &f) { return P::resolved(f.code * 10); })
        .done(&ctx, [&](const int &v) { value = v; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return value == 30; }, 1000));
}

TEST(PromiseTest, CallbackOfADestroyedContextIsDropped)
{
    bool called = false;
    auto [p, resolver] = P::pending();
    {
        auto *ctx = new QObject;
        p.done(ctx, [&](const int &) { called = true; });
        p.catchError(ctx, [&](const Failure &) { called = true; });
        delete ctx;
    }
    resolver.fulfil(1);
    settle();
    EXPECT_FALSE(called);

    // Destroyed after settling but before delivery: still dropped.
    auto *late = new QObject;
    P::resolved(2).done(late, [&](const int &) { called = true; });
    delete late;
    settle();
    EXPECT_FALSE(called);
}

TEST(PromiseTest, AllSettledWaitsForEveryPromiseAndKeepsTheirOrder)
{
    QObject ctx;
    auto [first, r1] = P::pending();
    auto [second, r2] = P::pending();
    auto [third, r3] = P::pending();
    std::optional<QList<platform::Settled<int, Failure>>> out;
    P::allSettled({first, second, third}).done(&ctx, [&](const auto &results) { out = results; });

    r3.fulfil(3);
    r1.reject(Failure{1});
    settle();
    EXPECT_FALSE(out.has_value()) << "one promise is still pending";
    r2.fulfil(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return out.has_value(); }, 1000));
    ASSERT_EQ(out->size(), 3);
    EXPECT_FALSE((*out)[0].isFulfilled());
    EXPECT_EQ((*out)[0].error->code, 1);
    EXPECT_EQ((*out)[1].value, 2);
    EXPECT_EQ((*out)[2].value, 3);

    bool emptyDone = false;
    P::allSettled({}).done(&ctx, [&](const auto &results) { emptyDone = results.isEmpty(); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return emptyDone; }, 1000));
}

} // namespace
