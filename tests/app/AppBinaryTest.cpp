#include "support/BuildTree.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The libraries the dynamic loader maps when the program starts.
QString linkedLibraries(const QString &program)
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {program});
    if (!ldd.waitForFinished(30000) || ldd.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(ldd.readAllStandardOutput());
}

// The web engine and what it drags in (Qt Quick and QML) cost the start of every run a third
// of a second and some 80 MB; the app loads them as a module when it shows its first page.
TEST(AppBinaryTest, TheAppStartsWithoutTheWebEnginesLibraries)
{
    const QString libraries = linkedLibraries(BuildTree::builtFile(QStringLiteral("kelvaron")));
    ASSERT_TRUE(libraries.contains(u"libQt6Widgets")) << "ldd gave: " << libraries.toStdString();
    for (const char *library : {"libQt6WebEngine", "libQt6Quick", "libQt6Qml"})
        EXPECT_FALSE(libraries.contains(QLatin1String(library))) << library;

    const QString module = linkedLibraries(BuildTree::module(QStringLiteral("kelvaron-webengine")));
    EXPECT_TRUE(module.contains(u"libQt6WebEngineWidgets")) << "the module is the one that links the engine";
}

// What only the QR scanner, the PDF preview, video conversion, the player, the keyring, the
// reading of HTML, voice notes and speech input use is mapped when they are first used, from their modules,
// not at every start.
TEST(AppBinaryTest, TheLibrariesOfFeaturesComeWithTheirModules)
{
    struct Case {
        const char *module;
        const char *outputName;
        std::initializer_list<const char *> libraries;
    };
    const Case cases[] = {
        {"scanner", "kelvaron-scanner", {"libQt6Multimedia", "libZXing"}},
        {"PDF", "kelvaron-pdf", {"libQt6Pdf"}},
        {"video", "kelvaron-video", {"libavcodec", "libavformat", "libswscale"}},
        {"player", "kelvaron-player", {"libQt6Multimedia", "libQt6MultimediaWidgets"}},
        {"keyring", "kelvaron-keychain", {"libqt6keychain"}},
        {"HTML", "kelvaron-html", {"libxml2"}},
        {"audio", "kelvaron-audio", {"libQt6Multimedia", "libsndfile"}},
        {"speech", "kelvaron-speech", {"libpocketsphinx", "libsphinxbase"}},
    };
    const QString app = linkedLibraries(BuildTree::builtFile(QStringLiteral("kelvaron")));
    ASSERT_TRUE(app.contains(u"libQt6Widgets")) << "ldd gave: " << app.toStdString();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.module);
        const QString module = linkedLibraries(BuildTree::module(QString::fromUtf8(c.outputName)));
        for (const char *library : c.libraries) {
            EXPECT_FALSE(app.contains(QLatin1String(library))) << library << " is linked by the app";
            EXPECT_TRUE(module.contains(QLatin1String(library))) << library << " is not linked by the module";
        }
    }
}

// A private X server for the programs a test starts: what a real display does to a program's
// threads never shows on the offscreen platform.
class AppBinaryPrivateDisplay {
public:
    AppBinaryPrivateDisplay()
    {
        // The server writes its display's number on the descriptor given, here its output.
        xvfb_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                             QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                                             QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!xvfb_.waitForStarted(10000))
            return;
        QByteArray number;
        while (!number.endsWith('\n') && xvfb_.state() == QProcess::Running) {
            if (!xvfb_.canReadLine() && !xvfb_.waitForReadyRead(10000))
                break;
            number += xvfb_.readLine();
        }
        if (!number.trimmed().isEmpty())
            name_ = u':' + QString::fromLatin1(number.trimmed());
    }
    ~AppBinaryPrivateDisplay()
    {
        xvfb_.terminate();
        if (!xvfb_.waitForFinished(5000))
            xvfb_.kill();
        xvfb_.waitForFinished(5000);
    }
    // ":N", or empty when the server did not start.
    QString name() const { return name_; }

private:
    QProcess xvfb_;
    QString name_;
};

// A start with a link while the app runs hands the link to the running app and ends. Its
// warm-up thread once went on reading Qt's font database while the application object was
// destroyed under it: under X most such starts died of it after handing the link over, so
// the link arrived and only the desktop showed the crash. Several starts, since one could
// end in time by luck.
TEST(AppBinaryTest, ASecondStartUnderXHandsItsLinkOverAndEndsCleanly)
{
    AppBinaryPrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start (scripts/setup installs it)";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString runtime = home.filePath(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // No keyring of the caller's: without a bus the keychain fails at once.
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    const QString program = BuildTree::builtFile(QStringLiteral("kelvaron"));

    QProcess first;
    first.setProcessEnvironment(environment);
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted(10000)) << first.errorString().toStdString();
    const QString socketPath = runtime + QStringLiteral("/kelvaron/instance.socket");
    const bool listening = QTest::qWaitFor(
        [&] {
            if (first.state() != QProcess::Running)
                return true;
            QLocalSocket probe;
            probe.connectToServer(socketPath);
            return probe.waitForConnected(200);
        },
        60000);
    ASSERT_TRUE(listening && first.state() == QProcess::Running) << "the first start never listened for others";

    for (int start = 0; start < 5; ++start) {
        SCOPED_TRACE(start);
        QProcess second;
        second.setProcessEnvironment(environment);
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        second.start(program, {QStringLiteral("kelvaron://open?issueKey=IT-%1").arg(start + 1)});
        ASSERT_TRUE(second.waitForStarted(10000));
        // A start that could not hand its link over would listen itself and show a window.
        ASSERT_TRUE(second.waitForFinished(30000)) << "the second start did not end";
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit) << "the second start crashed";
        EXPECT_EQ(second.exitCode(), 0);
    }
    EXPECT_EQ(first.state(), QProcess::Running) << "the running app went with the links handed to it";

    first.terminate();
    if (!first.waitForFinished(10000))
        first.kill();
    first.waitForFinished(5000);
}

} // namespace
