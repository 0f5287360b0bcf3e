#include "platform/core/PushMessaging.h"

#include "platform/core/AppPaths.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::PushMessaging;

TEST(PushMessagingTest, MakesOneTokenKeepsItOwnerOnlyAndReportsItAfterConfiguration)
{
    QTemporaryDir dir;
    const platform::AppPaths paths(dir.path());
    QString first;
    {
        PushMessaging client(paths);
        QSignalSpy reported(&client, &PushMessaging::didReceiveRegistrationToken);
        client.configure();
        EXPECT_EQ(reported.count(), 0) << "reported on a later turn, after the delegate is connected";
        ASSERT_TRUE(reported.wait(2000));
        first = reported.at(0).at(0).toString();
        EXPECT_GE(first.size(), 40);
        EXPECT_EQ(first, client.fcmToken());
        EXPECT_EQ(QFile::permissions(client.tokenFilePath()) & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                  QFile::Permissions());
    }
    PushMessaging again(paths);
    again.configure();
    EXPECT_EQ(again.fcmToken(), first) << "the registration survives a restart";

    // A damaged token file gives a fresh token instead of sending garbage.
    QFile damaged(again.tokenFilePath());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("short\n");
    damaged.close();
    PushMessaging fresh(paths);
    fresh.configure();
    EXPECT_NE(fresh.fcmToken(), QStringLiteral("short"));
    EXPECT_GE(fresh.fcmToken().size(), 40);
}
