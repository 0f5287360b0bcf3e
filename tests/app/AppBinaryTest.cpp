#include "support/BuildTree.h"

#include <QProcess>
#include <QString>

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

} // namespace
