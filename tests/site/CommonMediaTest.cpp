#include "FreshPrivateFolder.h"

#include "site/CommonMedia.h"
#include "platform/core/AppPaths.h"
#include "platform/core/VideoTranscoder.h"
#include "support/MediaSamples.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Four quadrants of their own colour, so every turn and mirror tells itself apart.
QImage quadrants()
{
    QImage image(40, 20, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 20, 10, Qt::red);
    painter.fillRect(20, 0, 20, 10, Qt::blue);
    painter.fillRect(0, 10, 20, 10, Qt::green);
    painter.fillRect(20, 10, 20, 10, Qt::yellow);
    return image;
}

bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
}

TEST(CommonMediaTest, PhotosComeOutUprightWhateverTheCameraOrientation)
{
    struct Case {
        int orientation;
        QSize size;
        Qt::GlobalColor topLeft;
        Qt::GlobalColor bottomRight;
    };
    const QList<Case> cases = {
        {1, {40, 20}, Qt::red, Qt::yellow},
        {2, {40, 20}, Qt::blue, Qt::green},     // mirrored
        {3, {40, 20}, Qt::yellow, Qt::red},     // upside down
        {6, {20, 40}, Qt::green, Qt::blue},     // portrait: turned a quarter clockwise
        {8, {20, 40}, Qt::blue, Qt::green},     // turned a quarter the other way
        {5, {20, 40}, Qt::red, Qt::yellow},     // mirrored and turned
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.orientation);
        const QImage upright = CommonMedia::normalizedImageOrientation(MediaSamples::jpegWithOrientation(quadrants(), c.orientation));
        ASSERT_FALSE(upright.isNull());
        EXPECT_EQ(upright.size(), c.size);
        EXPECT_TRUE(near(upright.pixelColor(3, 3), c.topLeft)) << upright.pixelColor(3, 3).name().toStdString();
        EXPECT_TRUE(near(upright.pixelColor(upright.width() - 4, upright.height() - 4), c.bottomRight));
    }
}

TEST(CommonMediaTest, PhotoFilesAreReadUprightAndNonImagesGiveNothing)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("portrait.jpg")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(MediaSamples::jpegWithOrientation(quadrants(), 6));
    file.close();
    EXPECT_EQ(CommonMedia::normalizedImageOrientation(file.fileName()).size(), QSize(20, 40));
    EXPECT_TRUE(CommonMedia::normalizedImageOrientation(QByteArray("not an image")).isNull());
    EXPECT_TRUE(CommonMedia::normalizedImageOrientation(dir.filePath(QStringLiteral("missing.jpg"))).isNull());
}

class VideoExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!platform::VideoTranscoder::available())
            GTEST_SKIP() << "the media libraries of this system have no H.264/MPEG-4 or AAC encoder";
        // The run's services have a root of their own, so the export folder is this run's
        // alone: test binaries run side by side.
        ASSERT_FALSE(CommonMedia::exportFolder().isEmpty());
        ASSERT_NE(CommonMedia::exportFolder(), platform::AppPaths().tempDir());
    }
    // Runs the export and waits for the upload to be handed its file.
    std::optional<std::optional<QString>> exportAndWait(const QUrl &asset, QObject *cell)
    {
        std::optional<std::optional<QString>> handed;
        int calls = 0;
        VideoUpload upload;
        upload.uploadTemporaryVideo = [&](const std::optional<QString> &path) {
            ++calls;
            handed = path;
        };
        CommonMedia::exportVideoToMp4(asset, cell, upload);
        EXPECT_FALSE(handed.has_value()) << "the outcome never arrives inside the call";
        EXPECT_TRUE(QTest::qWaitFor([&] { return handed.has_value(); }, 30000));
        QTest::qWait(50);
        EXPECT_LE(calls, 1);
        return handed;
    }
    FreshPrivateFolder folder;
    QTemporaryDir dir;
    QObject cell;
};

TEST_F(VideoExportTest, AClipIsConvertedIntoTheTemporaryFolderAndHandedToTheUpload)
{
    const QString clip = dir.filePath(QStringLiteral("clip.avi"));
    ASSERT_TRUE(MediaSamples::writeAviClip(clip, 320, 240, 25, 25, 44100));
    const auto handed = exportAndWait(QUrl::fromLocalFile(clip), &cell);
    ASSERT_TRUE(handed.has_value());
    ASSERT_TRUE(handed->has_value()) << "a converted clip hands over its file";
    const QFileInfo output(**handed);
    EXPECT_TRUE(output.isAbsolute());
    EXPECT_EQ(output.absolutePath(), QFileInfo(CommonMedia::exportFolder()).absoluteFilePath());
    EXPECT_TRUE(output.fileName().contains(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.mp4$"))))
        << output.fileName().toStdString();
    const platform::VideoTranscoder::Info info = platform::VideoTranscoder::probe(output.filePath());
    EXPECT_EQ(info.decodedVideoFrames, 25);
    EXPECT_EQ(info.audioCodec, QStringLiteral("aac"));
    EXPECT_NEAR(info.durationSeconds, 1.0, 0.1);
    QFile::remove(output.filePath());
}

TEST_F(VideoExportTest, WithoutAFileOrAfterAFailureTheUploadIsStillToldSoItCanSettle)
{
    const QString junk = dir.filePath(QStringLiteral("junk.mov"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no video here");
    file.close();
    for (const QUrl &asset : {QUrl(QStringLiteral("https://desk.example.com/video.mov")), QUrl::fromLocalFile(junk), QUrl()}) {
        SCOPED_TRACE(asset.toString().toStdString());
        const auto handed = exportAndWait(asset, &cell);
        ASSERT_TRUE(handed.has_value());
        EXPECT_FALSE(handed->has_value());
    }
}

TEST_F(VideoExportTest, ACellThatGoesAwayIsNotCalledAndLeavesNoFile)
{
    const QString clip = dir.filePath(QStringLiteral("clip.y4m"));
    ASSERT_TRUE(MediaSamples::writeY4mClip(clip, 320, 240, 25, 25));
    const QStringList before = QDir(CommonMedia::exportFolder()).entryList(QDir::Files);
    auto gone = std::make_unique<QObject>();
    bool called = false;
    VideoUpload upload;
    int abandoned = 0;
    upload.uploadTemporaryVideo = [&](const std::optional<QString> &) { called = true; };
    upload.cellGone = [&] { ++abandoned; };
    CommonMedia::exportVideoToMp4(QUrl::fromLocalFile(clip), gone.get(), upload);
    gone.reset();
    EXPECT_EQ(CommonMedia::conversionsRunning(), 1) << "the conversion goes on without its cell";
    ASSERT_TRUE(QTest::qWaitFor([] { return CommonMedia::conversionsRunning() == 0; }, 30000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
    EXPECT_EQ(abandoned, 1) << "so the caller can still settle its promise";
    EXPECT_EQ(QDir(CommonMedia::exportFolder()).entryList(QDir::Files), before) << "its file is removed";
}

} // namespace
