#include "platform/ui/UserNotificationCenter.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

using platform::Json;
using platform::UserNotificationCenter;

// A desktop's notification service, as far as the app uses it.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };
    QList<Shown> shown;

public slots:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        Q_UNUSED(appName) Q_UNUSED(replacesId) Q_UNUSED(appIcon) Q_UNUSED(timeout)
        shown.append({summary, body, actions, hints});
        return uint(shown.size()) + 100;
    }
    void CloseNotification(uint id) { Q_UNUSED(id) }
};

// A private session bus for one test, so nothing reaches the developer's desktop.
class UserNotificationCenterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            GTEST_SKIP() << "no dbus-daemon on this machine";
        daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                     QStringLiteral("--print-address=1")});
        ASSERT_TRUE(daemon.waitForStarted(5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return daemon.canReadLine(); }, 5000));
        address = QString::fromUtf8(daemon.readLine().trimmed());
        server = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, QStringLiteral("fake-service")));
        ASSERT_TRUE(server->isConnected());
    }
    void TearDown() override
    {
        if (server) {
            QDBusConnection::disconnectFromBus(QStringLiteral("fake-service"));
            QDBusConnection::disconnectFromBus(QStringLiteral("app"));
        }
        if (daemon.state() != QProcess::NotRunning) {
            daemon.terminate();
            daemon.waitForFinished(5000);
        }
    }
    void offerService()
    {
        ASSERT_TRUE(server->registerObject(UserNotificationCenter::objectPath(), &service, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(server->registerService(UserNotificationCenter::serviceName()));
    }
    QDBusConnection appBus() { return QDBusConnection::connectToBus(address, QStringLiteral("app")); }
    void sendSignal(const QString &name, const QVariantList &arguments)
    {
        QDBusMessage signal = QDBusMessage::createSignal(UserNotificationCenter::objectPath(),
                                                         QStringLiteral("org.freedesktop.Notifications"), name);
        signal.setArguments(arguments);
        ASSERT_TRUE(server->send(signal));
    }

    QProcess daemon;
    QString address;
    std::unique_ptr<QDBusConnection> server;
    FakeNotificationService service;
};

TEST_F(UserNotificationCenterTest, ShowsPlainTextReportsAClickWithItsPayloadAndForgetsClosedOnes)
{
    offerService();
    UserNotificationCenter center(appBus());
    QSignalSpy delivered(&center, &UserNotificationCenter::deliveredCountChanged);
    QSignalSpy clicked(&center, &UserNotificationCenter::notificationActivated);

    const Json payload = Json::object().set("id", Json(QStringLiteral("SD-2")));
    center.add({QStringLiteral("m1"), QStringLiteral("<b>Printer</b>"), QStringLiteral("Ink & toner"), payload, true});
    center.add({QStringLiteral("m2"), QStringLiteral("Second"), QString(), Json::object(), false});
    ASSERT_TRUE(QTest::qWaitFor([&] { return center.deliveredCount() == 2; }));
    ASSERT_EQ(service.shown.size(), 2);
    EXPECT_EQ(service.shown.at(0).summary, QStringLiteral("&lt;b&gt;Printer&lt;/b&gt;"));
    EXPECT_EQ(service.shown.at(0).body, QStringLiteral("Ink &amp; toner"));
    EXPECT_TRUE(service.shown.at(0).actions.contains(QStringLiteral("default")));
    EXPECT_EQ(service.shown.at(0).hints.value(QStringLiteral("sound-name")).toString(), QStringLiteral("message-new-instant"));
    EXPECT_FALSE(service.shown.at(1).hints.contains(QStringLiteral("sound-name")));

    sendSignal(QStringLiteral("ActionInvoked"), {uint(101), QStringLiteral("default")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return clicked.count() == 1; }));
    EXPECT_EQ(clicked.at(0).at(0).value<Json>(), payload);
    EXPECT_EQ(center.deliveredCount(), 1);

    sendSignal(QStringLiteral("NotificationClosed"), {uint(102), uint(2)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return center.deliveredCount() == 0; }));
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(UserNotificationCenterTest, WithoutANotificationServiceNothingCountsAsDelivered)
{
    UserNotificationCenter center(appBus());
    QSignalSpy failed(&center, &UserNotificationCenter::addFailed);
    center.add({QStringLiteral("m1"), QStringLiteral("Title"), QString(), Json::object(), true});
    ASSERT_TRUE(failed.wait(5000));
    EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("m1"));
    EXPECT_EQ(center.deliveredCount(), 0);
    EXPECT_FALSE(center.activate(QStringLiteral("m1")));
}

#include "UserNotificationCenterTest.moc"
