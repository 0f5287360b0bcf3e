#include "platform/core/NotificationCenter.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using platform::NotificationCenter;

TEST(NotificationCenterTest, CallsLivingObserversOfTheNameInOrderAndForgetsThoseWhoseContextWent)
{
    NotificationCenter center;
    QStringList calls;
    auto first = std::make_unique<QObject>();
    auto second = std::make_unique<QObject>();
    QObject other;
    center.addObserver(QStringLiteral("FCMToken"), first.get(),
                       [&](const QVariantMap &info) { calls << QStringLiteral("first ") + info.value(QStringLiteral("token")).toString(); });
    center.addObserver(QStringLiteral("FCMToken"), second.get(), [&](const QVariantMap &) { calls << QStringLiteral("second"); });
    center.addObserver(QStringLiteral("ReceiveData"), &other, [&](const QVariantMap &) { calls << QStringLiteral("other"); });

    center.post(QStringLiteral("FCMToken"), {{QStringLiteral("token"), QStringLiteral("t1")}});
    EXPECT_EQ(calls, (QStringList{QStringLiteral("first t1"), QStringLiteral("second")}));

    calls.clear();
    first.reset();
    center.post(QStringLiteral("FCMToken"));
    EXPECT_EQ(calls, QStringList{QStringLiteral("second")});
    EXPECT_EQ(center.observerCount(QStringLiteral("FCMToken")), 1);

    calls.clear();
    center.removeObserver(second.get());
    center.post(QStringLiteral("FCMToken"));
    center.post(QStringLiteral("ReceiveData"));
    EXPECT_EQ(calls, QStringList{QStringLiteral("other")});
}

TEST(NotificationCenterTest, AnObserverRemovedByAnEarlierOneDuringAPostIsNotCalled)
{
    NotificationCenter center;
    QObject a, b;
    int bCalls = 0;
    center.addObserver(QStringLiteral("ReceiveData"), &a, [&](const QVariantMap &) { center.removeObserver(&b); });
    center.addObserver(QStringLiteral("ReceiveData"), &b, [&](const QVariantMap &) { ++bCalls; });
    QSignalSpy posted(&center, &NotificationCenter::posted);
    center.post(QStringLiteral("ReceiveData"));
    EXPECT_EQ(bCalls, 0);
    EXPECT_EQ(posted.count(), 1);
    EXPECT_FALSE(center.isObserving(&b));
    EXPECT_TRUE(center.isObserving(&a, QStringLiteral("ReceiveData")));
}
