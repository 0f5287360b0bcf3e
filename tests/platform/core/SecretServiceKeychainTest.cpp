#include "platform/core/ManualClock.h"
#include "platform/core/SecretServiceKeychain.h"
#include "platform/core/SystemClock.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using platform::KeychainError;
using platform::SecretServiceKeychain;
using Code = KeychainError::Code;

// A run that is meant to have a keyring (scripts/test) must not pass by skipping.
bool keyringRequired() { return qEnvironmentVariable("KELVARON_REQUIRE_KEYRING") == u"1"; }

#define SKIP_UNLESS_REQUIRED(why)                                                                                      \
    do {                                                                                                               \
        if (keyringRequired())                                                                                         \
            FAIL() << why << " (KELVARON_REQUIRE_KEYRING=1)";                                                          \
        GTEST_SKIP() << why;                                                                                           \
    } while (false)

const char kNoBusHelp[] =
        "No session bus (DBUS_SESSION_BUS_ADDRESS is unset), so the real keyring is not tested. Run scripts/test, or "
        "HOME=$(mktemp -d) dbus-run-session -- sh -c 'printf %s pw | gnome-keyring-daemon --unlock "
        "--components=secrets >/dev/null; <this binary>'";

template <typename P>
const P &settled(const P &promise)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return !promise.isPending(); }, 15'000)) << "the keyring did not answer";
    return promise;
}

QString describe(const KeychainError *error)
{
    return error ? QStringLiteral("code %1: %2").arg(int(error->code)).arg(error->message) : QStringLiteral("none");
}

struct SecretServiceKeychainTest : ::testing::Test {
    // A manual clock never reaches the time-out by itself, so a keyring that hangs fails
    // the wait above instead of passing as a time-out.
    platform::ManualClock clock;
    SecretServiceKeychain keychain{SecretServiceKeychain::kDefaultTimeoutMs, &clock};
    const QString service = QStringLiteral("kelvaron-test-%1").arg(QCoreApplication::applicationPid());
    const QString account = QStringLiteral("agent@example.com");

    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            SKIP_UNLESS_REQUIRED(kNoBusHelp);
        const auto clean = settled(keychain.deletePassword(service, account));
        if (clean.isRejected() && clean.error()->code == Code::NoBackend)
            SKIP_UNLESS_REQUIRED("A session bus but no secret service: " << clean.error()->message.toStdString());
        ASSERT_TRUE(clean.isFulfilled()) << "deleting an absent item succeeds; " << describe(clean.error()).toStdString();
    }
    void TearDown() override
    {
        if (!IsSkipped())
            settled(keychain.deletePassword(service, account));
    }
};

TEST_F(SecretServiceKeychainTest, WritesReadsOverwritesAndDeletesInTheSessionKeyring)
{
    const auto absent = settled(keychain.readPassword(service, account));
    ASSERT_TRUE(absent.isRejected());
    EXPECT_EQ(absent.error()->code, Code::NotFound) << describe(absent.error()).toStdString();

    const QString first = QStringLiteral("pässwörd, with \"quotes\" & ✓");
    ASSERT_TRUE(settled(keychain.writePassword(service, account, first)).isFulfilled());
    const auto read = settled(keychain.readPassword(service, account));
    ASSERT_TRUE(read.isFulfilled()) << describe(read.error()).toStdString();
    EXPECT_EQ(*read.value(), first);

    // Jobs given back to back run one after another, each seeing the one before.
    const auto overwrite = keychain.writePassword(service, account, QStringLiteral("second"));
    const auto reread = keychain.readPassword(service, account);
    const auto remove = keychain.deletePassword(service, account);
    const auto gone = keychain.readPassword(service, account);
    settled(gone);
    EXPECT_TRUE(overwrite.isFulfilled());
    ASSERT_TRUE(reread.isFulfilled()) << describe(reread.error()).toStdString();
    EXPECT_EQ(*reread.value(), QStringLiteral("second"));
    EXPECT_TRUE(remove.isFulfilled());
    ASSERT_TRUE(gone.isRejected());
    EXPECT_EQ(gone.error()->code, Code::NotFound);
    EXPECT_EQ(clock.pendingTimers(), 0) << "every answered job stops its time-out";
}

TEST_F(SecretServiceKeychainTest, TimedOutJobStillQueuedNeverReachesTheKeyring)
{
    // The first write is already with the keyring when time runs out; the second waits
    // its turn behind it and is dropped. A read afterwards shows which one landed.
    const auto handedOver = keychain.writePassword(service, account, QStringLiteral("handed over"));
    const auto queued = keychain.writePassword(service, account, QStringLiteral("queued"));
    clock.advance(SecretServiceKeychain::kDefaultTimeoutMs);
    ASSERT_TRUE(handedOver.isRejected());
    ASSERT_TRUE(queued.isRejected());
    EXPECT_EQ(handedOver.error()->code, Code::TimedOut);
    EXPECT_EQ(queued.error()->code, Code::TimedOut);

    const auto read = settled(keychain.readPassword(service, account));
    ASSERT_TRUE(read.isFulfilled()) << describe(read.error()).toStdString();
    EXPECT_EQ(*read.value(), QStringLiteral("handed over"));
}

// Runs only as the child process of the test below: the session bus of a process is
// chosen once, so each bus address needs a process of its own.
TEST(SecretServiceKeychainChildTest, DISABLED_FailsAtOnceWithNoBackend)
{
    if (qEnvironmentVariable("KELVARON_KEYCHAIN_CHILD") != u"1")
        GTEST_SKIP() << "runs only when started by SecretServiceKeychainNoBackendTest";
    platform::SystemClock clock;
    // Timed here rather than around the whole child: the start of a test program (a sanitized
    // one on a busy machine takes seconds) is not the keychain's.
    QElapsedTimer elapsed;
    elapsed.start();
    SecretServiceKeychain keychain(SecretServiceKeychain::kDefaultTimeoutMs, &clock);
    const QString service = QStringLiteral("kelvaron-test");
    const QString secret = QStringLiteral("never-stored-in-clear");
    const QList<platform::Keychain::Done> jobs{keychain.writePassword(service, service, secret),
                                               keychain.deletePassword(service, service)};
    const auto read = keychain.readPassword(service, service);
    EXPECT_LT(elapsed.elapsed(), SecretServiceKeychain::kDefaultTimeoutMs / 2) << "well under the time-out";
    for (const auto &job : jobs) {
        ASSERT_TRUE(job.isRejected()) << "rejected at once, not after a wait";
        EXPECT_EQ(job.error()->code, Code::NoBackend) << describe(job.error()).toStdString();
    }
    ASSERT_TRUE(read.isRejected());
    EXPECT_EQ(read.error()->code, Code::NoBackend) << describe(read.error()).toStdString();

    for (const char *location : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "HOME"}) {
        QDirIterator files(qEnvironmentVariable(location), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.size() < 1'000'000 && file.open(QIODevice::ReadOnly)) {
                EXPECT_FALSE(file.readAll().contains(secret.toUtf8()))
                        << "secret in clear in " << file.fileName().toStdString();
            }
        }
    }
}

// A session bus of our own that has no secret service to offer.
struct BareBus {
    QTemporaryDir dir;
    QProcess daemon;

    QString start()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (program.isEmpty() || !dir.isValid())
            return {};
        QFile config(dir.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return {};
        config.write(QStringLiteral("<busconfig><type>session</type><listen>unix:path=%1</listen>"
                                    "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                                    "<allow own=\"*\"/></policy></busconfig>")
                             .arg(dir.filePath(QStringLiteral("bus")))
                             .toUtf8());
        config.close();
        daemon.start(program, {QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                               QStringLiteral("--print-address=1"), QStringLiteral("--config-file=") + config.fileName()});
        while (!daemon.canReadLine())
            if (!daemon.waitForReadyRead(5'000))
                return {};
        return QString::fromUtf8(daemon.readLine()).trimmed();
    }
    ~BareBus()
    {
        daemon.kill();
        daemon.waitForFinished(5'000);
    }
};

TEST(SecretServiceKeychainNoBackendTest, RejectsAtOnceWithoutASecretService)
{
    QTemporaryDir nowhere;
    BareBus bareBus;
    const QString bareAddress = bareBus.start();
    struct Case {
        const char *what;
        QString address;
        const char *reason;   // as the keychain logs it
    };
    const Case cases[] = {
            {"a bus address with nothing behind it", QStringLiteral("unix:path=%1/no-bus").arg(nowhere.path()),
             "No session bus"},
            {"a session bus without a secret service", bareAddress, "No secret service"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.address.isEmpty()) {
            ADD_FAILURE() << "could not start a private dbus-daemon (is the dbus package installed?)";
            continue;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), c.address);
        env.insert(QStringLiteral("KELVARON_KEYCHAIN_CHILD"), QStringLiteral("1"));
        env.remove(QStringLiteral("DISPLAY"));   // no bus may be started on the side
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("kelvaron.platform.keychain.warning=true"));
        env.insert(QStringLiteral("KELVARON_LOG_CONSOLE"), QStringLiteral("1"));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=SecretServiceKeychainChildTest.*"),
                     QStringLiteral("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(child.waitForFinished(30'000)) << "the child hung";
        const QByteArray output = child.readAll();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        EXPECT_TRUE(output.contains(c.reason)) << output.toStdString();
    }
}

} // namespace
