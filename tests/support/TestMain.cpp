#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/ui/GlShareContext.h"

// Every test binary runs headless and keeps its files in a folder of its own, so tests
// never touch the user's data and parallel binaries never share a file.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/kelvaron-test-XXXXXX"));
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    ::testing::InitGoogleTest(&argc, argv);
    // As main(): the web engine needs shared GL contexts, set before the app object.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    platform::GlShareContext::reserve();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvaron"));
    return RUN_ALL_TESTS();
}
