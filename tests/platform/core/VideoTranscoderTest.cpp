/*
 * Converts small generated clips to MP4 and reads the results back with probe(), which also
 * decodes them and counts the frames. The counts show that pictures and sound really arrive, where
 * a header alone could claim them. Failing conversions have to give a reason and leave no output
 * file. The codecs come from a module loaded at run time, so the tests that convert are skipped
 * where it or its encoders are unavailable, and one test outside the fixture covers the case
 * without the module.
 */
#include "platform/core/VideoTranscoder.h"

#include "platform/core/ModuleLoader.h"

#include "support/MediaSamples.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using platform::VideoTranscoder;

class VideoTranscoderTest : public ::testing::Test {
protected:
    // A skip here also keeps the test body from running, so a system without the encoders reports
    // a skip and not a failure.
    void SetUp() override
    {
        if (!VideoTranscoder::available())
            GTEST_SKIP() << "the media libraries of this system have no H.264/MPEG-4 or AAC encoder";
        ASSERT_TRUE(dir.isValid());
    }
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

TEST_F(VideoTranscoderTest, AOneSecondClipBecomesAPlayableMp4)
{
    // 25 frames at 25 per second make one second, which the length and frame count below rely on.
    ASSERT_TRUE(MediaSamples::writeY4mClip(path("clip.y4m"), 320, 240, 25, 25));
    QString error;
    ASSERT_TRUE(VideoTranscoder::transcodeToMp4(path("clip.y4m"), path("clip.mp4"), &error)) << error.toStdString();

    QFile file(path("clip.mp4"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(64);
    // An MP4 file starts with a box: four bytes of size, then four bytes of type. The type is
    // therefore at offset 4.
    EXPECT_EQ(head.mid(4, 4), QByteArray("ftyp"));
    // The index comes before the pictures, so playback can start while downloading.
    const QByteArray all = head + file.readAll();
    // indexOf() gives -1 for a missing box, and -1 would pass the order check below. Both boxes
    // must be found first.
    ASSERT_GE(all.indexOf("moov"), 0);
    ASSERT_GE(all.indexOf("mdat"), 0);
    EXPECT_LT(all.indexOf("moov"), all.indexOf("mdat"));

    const VideoTranscoder::Info info = VideoTranscoder::probe(path("clip.mp4"));
    ASSERT_TRUE(info.readable);
    EXPECT_TRUE(info.container.contains(QStringLiteral("mp4")));
    EXPECT_EQ(info.videoCodec, QStringLiteral("h264"));
    EXPECT_EQ(info.width, 320);
    EXPECT_EQ(info.height, 240);
    EXPECT_NEAR(info.durationSeconds, 1.0, 0.1);
    EXPECT_EQ(info.decodedVideoFrames, 25) << "every frame comes back and decodes";
}

TEST_F(VideoTranscoderTest, PicturesAndSoundOfACameraClipBothArrive)
{
    // At 44,100 samples a second and 1,024 samples a frame, one second holds 43.07 frames. The
    // check below asks for at least 43 because an encoder may add frames for its delay and
    // padding.
    ASSERT_TRUE(MediaSamples::writeAviClip(path("camera.avi"), 320, 240, 25, 25, 44100));
    const VideoTranscoder::Info input = VideoTranscoder::probe(path("camera.avi"));
    // Tests the generated input first, so a broken sample is not blamed on the conversion.
    ASSERT_EQ(input.decodedVideoFrames, 25) << "the sample clip itself reads";
    ASSERT_EQ(input.audioCodec, QStringLiteral("pcm_s16le"));

    QString error;
    ASSERT_TRUE(VideoTranscoder::transcodeToMp4(path("camera.avi"), path("camera.mp4"), &error)) << error.toStdString();
    const VideoTranscoder::Info info = VideoTranscoder::probe(path("camera.mp4"));
    EXPECT_EQ(info.videoCodec, QStringLiteral("h264"));
    EXPECT_EQ(info.audioCodec, QStringLiteral("aac"));
    EXPECT_EQ(info.decodedVideoFrames, 25);
    // One second of sound at 44.1 kHz in frames of 1,024 samples.
    EXPECT_GE(info.decodedAudioFrames, 43);
    EXPECT_NEAR(info.durationSeconds, 1.0, 0.1);
}

TEST_F(VideoTranscoderTest, LargePicturesAreScaledToTheMediumSizeKeepingTheirShape)
{
    // Portrait, larger than the medium box: 1080 x 1920 becomes 720 x 1280.
    ASSERT_TRUE(MediaSamples::writeY4mClip(path("tall.y4m"), 1080, 1920, 10, 3));
    QString error;
    ASSERT_TRUE(VideoTranscoder::transcodeToMp4(path("tall.y4m"), path("tall.mp4"), &error)) << error.toStdString();
    const VideoTranscoder::Info info = VideoTranscoder::probe(path("tall.mp4"));
    // Both sides shrink by the same factor of 2/3: 1920 becomes 1280 and 1080 becomes 720. The
    // limit is turned with the picture, as a box that is 720 high would give a far smaller
    // portrait.
    EXPECT_EQ(info.height, 1280);
    EXPECT_EQ(info.width, 720);
    EXPECT_EQ(info.decodedVideoFrames, 3);
}

TEST_F(VideoTranscoderTest, SoundIsKeptAsAac)
{
    // Sound without pictures is valid input, and the result then has no video track at all. 22,050
    // samples give 21.5 frames of 1,024, so at least 21 must decode.
    ASSERT_TRUE(MediaSamples::writeWavTone(path("tone.wav"), 22050, 1.0));
    QString error;
    ASSERT_TRUE(VideoTranscoder::transcodeToMp4(path("tone.wav"), path("tone.mp4"), &error)) << error.toStdString();
    const VideoTranscoder::Info info = VideoTranscoder::probe(path("tone.mp4"));
    ASSERT_TRUE(info.readable);
    EXPECT_EQ(info.audioCodec, QStringLiteral("aac"));
    EXPECT_TRUE(info.videoCodec.isEmpty());
    EXPECT_NEAR(info.durationSeconds, 1.0, 0.1);
    // 22,050 samples in frames of 1,024 (the last one shorter).
    EXPECT_GE(info.decodedAudioFrames, 21);
}

TEST_F(VideoTranscoderTest, WhatIsNoMediaFailsAndLeavesNoFile)
{
    QFile junk(path("junk.mov"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    // The first file exists but holds no media, the second does not exist. Both write to the same
    // output path, so a file left by the first would also show in the second round.
    for (const char *input : {"junk.mov", "missing.mov"}) {
        QString error;
        EXPECT_FALSE(VideoTranscoder::transcodeToMp4(path(input), path("out.mp4"), &error)) << input;
        EXPECT_FALSE(error.isEmpty()) << input;
        EXPECT_FALSE(QFile::exists(path("out.mp4"))) << input;
    }
    QString error;
    ASSERT_TRUE(MediaSamples::writeY4mClip(path("clip.y4m"), 64, 48, 25, 5));
    // The input is good this time and only the target folder is missing. The conversion fails and
    // does not create folders.
    EXPECT_FALSE(VideoTranscoder::transcodeToMp4(path("clip.y4m"), path("no/such/folder/out.mp4"), &error));
    EXPECT_FALSE(VideoTranscoder::probe(path("junk.mov")).readable);
}

// Without the video module nothing converts, and the call says why rather than failing blind.
TEST(VideoTranscoderModuleTest, WithoutTheModuleNothingConvertsAndTheCallSaysWhy)
{
    platform::ModuleLoader &loader = VideoTranscoder::loader();
    // The loader is shared by the whole process, so this test means something only while no
    // earlier test has loaded the module.
    if (loader.isLoaded())
        GTEST_SKIP() << "the video module was loaded by an earlier test of this process";
    QTemporaryDir dir;
    // Points into a new temporary folder, where no such library can exist, so loading fails even
    // on a system that has the module.
    loader.setModulePath(dir.filePath(QStringLiteral("no-such-module/libkelvaron-video.so")));
    ASSERT_TRUE(MediaSamples::writeY4mClip(dir.filePath(QStringLiteral("clip.y4m")), 64, 48, 25, 5));
    EXPECT_FALSE(VideoTranscoder::available());
    QString error;
    EXPECT_FALSE(VideoTranscoder::transcodeToMp4(dir.filePath(QStringLiteral("clip.y4m")), dir.filePath(QStringLiteral("clip.mp4")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("video module"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("clip.mp4"))));
    EXPECT_FALSE(VideoTranscoder::probe(dir.filePath(QStringLiteral("clip.y4m"))).readable);
    // The temporary folder goes away with this test, so the shared loader must not keep a path
    // into it.
    loader.setModulePath(QString());
}

} // namespace
