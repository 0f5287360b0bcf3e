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
    const QString libraries = linkedLibraries(QStringLiteral(KELVARON_APP_BINARY));
    ASSERT_TRUE(libraries.contains(u"libQt6Widgets")) << "ldd gave: " << libraries.toStdString();
    for (const char *library : {"libQt6WebEngine", "libQt6Quick", "libQt6Qml"})
        EXPECT_FALSE(libraries.contains(QLatin1String(library))) << library;

    const QString module = linkedLibraries(QStringLiteral(KELVARON_WEBENGINE_MODULE));
    EXPECT_TRUE(module.contains(u"libQt6WebEngineWidgets")) << "the module is the one that links the engine";
}

// What only the QR scanner, the PDF preview, video conversion, the player, the keyring, the
// reading of HTML, voice notes and speech input use is mapped when they are first used, from their modules,
// not at every start.
TEST(AppBinaryTest, TheLibrariesOfFeaturesComeWithTheirModules)
{
    struct Case {
        const char *module;
        const char *path;
        std::initializer_list<const char *> libraries;
    };
    const Case cases[] = {
        {"scanner", KELVARON_SCANNER_MODULE, {"libQt6Multimedia", "libZXing"}},
        {"PDF", KELVARON_PDF_MODULE, {"libQt6Pdf"}},
        {"video", KELVARON_VIDEO_MODULE, {"libavcodec", "libavformat", "libswscale"}},
        {"player", KELVARON_PLAYER_MODULE, {"libQt6Multimedia", "libQt6MultimediaWidgets"}},
        {"keyring", KELVARON_KEYCHAIN_MODULE, {"libqt6keychain"}},
        {"HTML", KELVARON_HTML_MODULE, {"libxml2"}},
        {"audio", KELVARON_AUDIO_MODULE, {"libQt6Multimedia", "libsndfile"}},
        {"speech", KELVARON_SPEECH_MODULE, {"libpocketsphinx", "libsphinxbase"}},
    };
    const QString app = linkedLibraries(QStringLiteral(KELVARON_APP_BINARY));
    ASSERT_TRUE(app.contains(u"libQt6Widgets")) << "ldd gave: " << app.toStdString();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.module);
        const QString module = linkedLibraries(QString::fromUtf8(c.path));
        for (const char *library : c.libraries) {
            EXPECT_FALSE(app.contains(QLatin1String(library))) << library << " is linked by the app";
            EXPECT_TRUE(module.contains(QLatin1String(library))) << library << " is not linked by the module";
        }
    }
}

} // namespace
