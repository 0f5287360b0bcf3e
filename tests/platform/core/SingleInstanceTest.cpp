/*
 * Plays a first and a later start against each other inside one process, with both ends talking
 * over a local socket in a temporary folder. The instance whose listen() succeeds gets the
 * messages, and a signal spy on messageReceived shows what arrived and in which order. Sender and
 * receiver share one thread, so the tests spin the event loop until the expected state is reached.
 * A raw QLocalSocket takes the sender's place where the bytes on the wire matter.
 */
#include "platform/core/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using platform::Json;
using platform::SingleInstance;

class SingleInstanceTest : public ::testing::Test {
protected:
    // The "run" folder does not exist in a fresh temporary folder, so listen() has to make it
    // before it can bind.
    QString socketPath() const { return dir.path() + QStringLiteral("/run/instance.socket"); }
    QTemporaryDir dir;
};

TEST_F(SingleInstanceTest, ALaterStartHandsItsMessagesToTheRunningOneInOrder)
{
    SingleInstance running(socketPath());
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &SingleInstance::messageReceived);

    SingleInstance second(socketPath());
    EXPECT_FALSE(second.listen()) << "only one instance listens";
    const QList<Json> messages = {Json::object().set("open", Json(QStringLiteral("kelvaron://open?baseurl=a"))),
                                  Json::object().set("push", Json::object().set("id", Json(QStringLiteral("K-1"))))};
    ASSERT_TRUE(second.sendToRunning(messages));
    // Signals arrive only while the event loop runs, so the test waits for both before it looks at
    // their order.
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() == 2; }));
    EXPECT_EQ(received.at(0).at(0).value<Json>(), messages.at(0));
    EXPECT_EQ(received.at(1).at(0).value<Json>(), messages.at(1));

    // The socket and its folder are the user's alone.
    const QFileInfo folder(QFileInfo(socketPath()).absolutePath());
    // Masks out the owner's bits. A single group or other bit left over makes the result nonzero
    // and fails the check.
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
    const QFileInfo socket(socketPath());
    EXPECT_EQ(socket.permissions() & (QFile::WriteGroup | QFile::WriteOther | QFile::ReadOther), QFile::Permissions());
}

TEST_F(SingleInstanceTest, NobodyListeningMeansTheStartBecomesTheRunningOneEvenOverALeftoverSocket)
{
    SingleInstance lone(socketPath());
    EXPECT_FALSE(lone.sendToRunning({Json::object()}, 200));

    // A crashed instance leaves its socket file behind.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(socketPath()).absolutePath()));
    // A plain file at the socket's path takes the place of the leftover. It blocks the name while
    // nobody answers behind it.
    QFile leftover(socketPath());
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    SingleInstance next(socketPath());
    EXPECT_TRUE(next.listen());
    EXPECT_TRUE(next.isListening());
}

TEST_F(SingleInstanceTest, DropsLinesThatAreNotJsonObjectsAndConnectionsThatSendTooMuch)
{
    SingleInstance running(socketPath());
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &SingleInstance::messageReceived);

    QLocalSocket client;
    client.connectToServer(socketPath());
    ASSERT_TRUE(client.waitForConnected(2000));
    // Five lines, two messages: text that is not JSON, an array and an empty line are dropped
    // without ending the connection. The last object is ended by the disconnect instead of a
    // newline and still counts.
    client.write("not json\n[1,2]\n\n{\"open\":\"kelvaron://x\"}\n{\"push\":{}}");   // the last without newline
    client.flush();
    client.disconnectFromServer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() == 2; }));
    EXPECT_EQ(received.at(0).at(0).value<Json>()["open"].stringValue(), QStringLiteral("kelvaron://x"));
    EXPECT_TRUE(received.at(1).at(0).value<Json>()["push"].isObject());

    received.clear();
    QLocalSocket flood;
    flood.connectToServer(socketPath());
    ASSERT_TRUE(flood.waitForConnected(2000));
    // The line is a well-formed object, so its size is the only reason to drop it: the value alone
    // is 10 bytes over the limit.
    QByteArray big = "{\"open\":\"";
    big += QByteArray(SingleInstance::maxConnectionBytes + 10, 'a');
    big += "\"}\n";
    flood.write(big);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // Pushes the buffered bytes out while the connection stands. The wait ends when the
        // receiving side has closed it.
        if (flood.state() == QLocalSocket::ConnectedState)
            flood.waitForBytesWritten(10);
        return flood.state() == QLocalSocket::UnconnectedState;
    }));
    // Gives a late signal its chance to arrive, as a count of zero would otherwise prove little.
    QCoreApplication::processEvents();
    EXPECT_EQ(received.count(), 0);
}
