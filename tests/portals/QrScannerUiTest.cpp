#include "PortalsScreenTest.h"

#include "platform/core/ModuleLoader.h"
#include "platform/ui/QrCodeReader.h"
#include "platform/ui/QrScannerScreen.h"
#include "portals/QrScanner.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

class QrScannerUiTest : public PortalsScreenTest {
protected:
    // Opens the scanner from the tab's QR button and reads a picture of text from a file, as
    // the user picks it.
    void scan(const QString &code)
    {
        auto *button = UiDriver::findByName<QToolButton>(window.get(), text("scanQrCode"));
        ASSERT_NE(button, nullptr) << UiDriver::visibleTexts(window.get()).join(u'|').toStdString();
        ASSERT_TRUE(UiDriver::click(button));
        ASSERT_TRUE(QTest::qWaitFor([&] { return portals->qrScannerScreen() && portals->qrScannerScreen()->isAppeared(); }));
        const QString path = pictures.filePath(QStringLiteral("code.png"));
        ASSERT_TRUE(platform::QrCodeReader::encode(code).save(path));
        portals->qrScannerScreen()->setPictureChooser([path](QWidget *) { return path; });
        UiDriver::grab(window.get(), QCoreApplication::applicationDirPath() + QStringLiteral("/../components/qr-scanner.png"));
        ASSERT_TRUE(UiDriver::clickText(window.get(), text("choosePicture")));
    }

    QrScanner *pushedLink() const { return qobject_cast<QrScanner *>(navigation()->topViewController()); }

    QString link(const QString &base, const QString &projectId = QStringLiteral("\"10001\"")) const
    {
        return QStringLiteral(R"({"baseURL":"%1","portalId":"2","projectId":%2,"requestTypeId":"31",)"
                              R"("requestFieldValues":{"summary":"Badge broken"}})")
            .arg(base, projectId);
    }

    QTemporaryDir pictures;
};

TEST_F(QrScannerUiTest, ACodeOfTheSignedInSiteOpensItsRequestLink)
{
    signIn();
    open();
    scan(link(serverUrl()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pushedLink() != nullptr; }));
    QrScanner *screen = pushedLink();
    EXPECT_EQ(screen->portalId, QStringLiteral("2"));
    EXPECT_EQ(screen->projectId, QStringLiteral("10001"));
    EXPECT_EQ(screen->requestTypeId, QStringLiteral("31"));
    ASSERT_TRUE(screen->qrCodeURL.has_value());
    EXPECT_EQ((*screen->qrCodeURL)["summary"].stringValue(), QStringLiteral("Badge broken"));
    EXPECT_EQ(alert(), nullptr);
    QTest::qWait(30);
    UiDriver::grab(window.get(), QCoreApplication::applicationDirPath() + QStringLiteral("/../components/qr-link.png"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return portals->qrScannerScreen() == nullptr || !portals->qrScannerScreen()->isAppeared(); }));
}

TEST_F(QrScannerUiTest, AnIdThatIsNoTextSetsNoIdsButKeepsTheFieldValues)
{
    signIn();
    open();
    scan(link(serverUrl(), QStringLiteral("10001")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pushedLink() != nullptr; }));
    EXPECT_EQ(pushedLink()->portalId, QString());
    EXPECT_EQ(pushedLink()->requestTypeId, QString());
    ASSERT_TRUE(pushedLink()->qrCodeURL.has_value());
    EXPECT_EQ((*pushedLink()->qrCodeURL)["summary"].stringValue(), QStringLiteral("Badge broken"));
}

TEST_F(QrScannerUiTest, ACodeOfAnotherSiteOrNoJsonIsAnInvalidBarcode)
{
    signIn();
    open();
    for (const QString &code : {link(QStringLiteral("https://desk.example.com")), QStringLiteral("just a note"),
                                QStringLiteral(R"({"portalId":"2"})")}) {
        SCOPED_TRACE(code.toStdString());
        scan(code);
        ASSERT_TRUE(QTest::qWaitFor([&] { return alert() != nullptr; }));
        EXPECT_EQ(alert()->alertTitle(), text("invalidBarcode"));
        EXPECT_EQ(pushedLink(), nullptr);
        ASSERT_TRUE(alert()->triggerAction(text("ok")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return alert() == nullptr; }));
    }
}

// Without its module the scanner says it cannot run and offers nothing that needs it; the
// user closes it and the tab goes on.
TEST_F(QrScannerUiTest, WithoutTheScannerModuleTheScannerSaysItCannotRun)
{
    platform::ModuleLoader &loader = platform::QrCodeReader::loader();
    if (loader.isLoaded())
        GTEST_SKIP() << "the scanner module was loaded by an earlier test of this process";
    loader.setModulePath(QDir::temp().filePath(QStringLiteral("no-such-module/libkelvaron-scanner.so")));
    signIn();
    open();
    auto *button = UiDriver::findByName<QToolButton>(window.get(), text("scanQrCode"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(UiDriver::click(button));
    ASSERT_TRUE(QTest::qWaitFor([&] { return portals->qrScannerScreen() && portals->qrScannerScreen()->isAppeared(); }));
    QWidget *kit = portals->qrScannerScreen()->view();
    EXPECT_TRUE(UiDriver::visibleTexts(kit).contains(text("qrScannerUnavailable")))
        << UiDriver::visibleTexts(kit).join(u'|').toStdString();
    auto *picture = kit->findChild<QPushButton *>(QStringLiteral("qrScannerPicture"));
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->isEnabled());
    EXPECT_FALSE(kit->findChild<QPushButton *>(QStringLiteral("qrScannerCamera"))->isVisible());
    EXPECT_EQ(platform::QrCodeReader::read(QImage(20, 20, QImage::Format_RGB32)), std::nullopt);
    EXPECT_FALSE(loader.failure().isEmpty());

    ASSERT_TRUE(UiDriver::clickText(window.get(), text("close")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return portals->qrScannerScreen() == nullptr || !portals->qrScannerScreen()->isAppeared(); }));
    EXPECT_NE(UiDriver::findByName<QToolButton>(window.get(), text("scanQrCode")), nullptr) << "the tab goes on";
    loader.setModulePath(QString());
}

TEST(QrCodeReaderTest, ReadsWhatItWroteAndNothingFromAPictureWithoutACode)
{
    const QString text = QStringLiteral(R"({"baseURL":"https://desk.example.com","summary":"Café ☕"})");
    EXPECT_EQ(platform::QrCodeReader::read(platform::QrCodeReader::encode(text)), text);
    QImage blank(200, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_EQ(platform::QrCodeReader::read(blank), std::nullopt);
    EXPECT_EQ(platform::QrCodeReader::read(QImage()), std::nullopt);
    EXPECT_EQ(platform::QrCodeReader::readFile(QStringLiteral("/nonexistent/code.png")), std::nullopt);
}

} // namespace
