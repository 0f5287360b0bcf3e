#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

#include <gtest/gtest.h>

namespace {

QtMessageHandler qtHandler = nullptr;

// The app's own lines stay out of the test output unless asked for, as in the app.
void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    static const bool console = qEnvironmentVariable("KELVARON_LOG_CONSOLE") == QLatin1StringView("1");
    if (!console && context.category && QLatin1StringView(context.category).startsWith(QLatin1StringView("kelvaron.")))
        return;
    if (qtHandler) {
        qtHandler(type, context, message);
        return;
    }
    std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, message).toLocal8Bit().constData());
}

} // namespace
#include "platform/ui/GlShareContext.h"

// Every test binary runs headless and keeps its files in a folder of its own, so tests
// never touch the user's data and parallel binaries never share a file.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Web pages open headless and, in tests, possibly as root: the engine's environment is
    // set here so a plain ctest runs as the test script does.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
                "--disable-gpu --disable-background-networking --disable-component-update --no-first-run");
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/kelvaron-test-XXXXXX"));
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    ::testing::InitGoogleTest(&argc, argv);
    qtHandler = qInstallMessageHandler(quietHandler);
    // As main(): the web engine needs shared GL contexts, set before the app object.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    platform::GlShareContext::reserve();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvaron"));
    const int result = RUN_ALL_TESTS();
    // The app's event loop deletes a screen let go on its next turn; a test's process ends
    // straight after the test, so it is given those turns here, before the app object goes.
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return result;
}
