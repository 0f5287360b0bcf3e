#include "attachments/AttachmentCell.h"
#include "attachments/AttachmentField.h"
#include "attachments/AttachmentFieldWidget.h"
#include "attachments/MediaCell.h"
#include "platform/core/VideoTranscoder.h"
#include "platform/ui/ImageViewer.h"
#include "platform/ui/MediaPlayerView.h"
#include "platform/ui/NavigationController.h"
#include "support/FieldViewsFixture.h"
#include "support/MediaSamples.h"
#include "ui/MediaPlayerScreen.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using namespace Qt::StringLiterals;

// GStreamer's decoders of the clips played here: WAV and MP4 from the "good" plugins, H.264
// from libav. Debian's Qt Multimedia plays through them.
QString missingDecoder()
{
    const QString folder = u"/usr/lib/x86_64-linux-gnu/gstreamer-1.0/"_s;
    for (const char *plugin : {"libgstwavparse.so", "libgstisomp4.so", "libgstlibav.so", "libgstplayback.so"})
        if (!QFileInfo::exists(folder + QString::fromLatin1(plugin)))
            return QString::fromLatin1(plugin);
    return {};
}

class AttachmentOpeningUiTest : public FieldViewsFixture {
protected:
    std::shared_ptr<AttachmentField> placed(bool withScreen = true)
    {
        AttachmentField::Settings settings;
        settings.fieldId = u"attachment"_s;
        settings.title = u"Files"_s;
        auto field = place(std::make_shared<AttachmentField>(settings));
        if (withScreen)
            field->currentVC = window->rootViewController();
        return field;
    }
    AttachmentCell *firstCell()
    {
        QCoreApplication::processEvents();
        auto *row = rowOf<AttachmentFieldWidget>(records.at(0).get());
        return row && !row->cells().isEmpty() ? row->cells().first() : nullptr;
    }
    MediaPlayerScreen *player() const
    {
        auto *navigation = qobject_cast<platform::NavigationController *>(window->topLayer());
        return navigation ? qobject_cast<MediaPlayerScreen *>(navigation->topViewController()) : nullptr;
    }
    platform::ImageViewer *imageViewer() const { return window->findChild<platform::ImageViewer *>(); }
    QAbstractButton *backButton() const
    {
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
            if (button->isVisible() && button->accessibleName() == text("back"))
                return button;
        return nullptr;
    }
    QString path(const char *name) const { return folder.filePath(QString::fromLatin1(name)); }

    QTemporaryDir folder;
};

TEST_F(AttachmentOpeningUiTest, APickedPhotoShowsFullScreenFromTheFieldsScreenOnly)
{
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    for (const bool withScreen : {false, true}) {
        SCOPED_TRACE(withScreen ? "with a screen" : "without a screen");
        auto field = placed(withScreen);
        CreateAttachmentObject photo;
        photo.objectType = u"image"_s;
        photo.objectAny = QVariant(picture);
        photo.isRemote = false;
        field->collectionViewContentArray.prepend(photo);
        emit field->presentationChanged();
        AttachmentCell *cell = firstCell();
        ASSERT_TRUE(qobject_cast<MediaCell *>(cell));
        ASSERT_TRUE(UiDriver::click(cell));
        QCoreApplication::processEvents();
        if (!withScreen) {
            EXPECT_EQ(imageViewer(), nullptr) << "nothing presents without a screen";
        } else {
            ASSERT_TRUE(imageViewer());
            EXPECT_EQ(imageViewer()->image().toImage().convertToFormat(QImage::Format_RGB32), picture);
            EXPECT_EQ(imageViewer()->accessibleName(), text("photo"));
            auto *close = imageViewer()->findChild<QAbstractButton *>();
            ASSERT_TRUE(close);
            EXPECT_EQ(close->accessibleName(), text("close"));
            imageViewer()->closeViewer();
        }
        records.clear();
        QCoreApplication::processEvents();
    }
}

TEST_F(AttachmentOpeningUiTest, AVideoOrARecordingPlaysAtOnceAndBackClosesIt)
{
    if (const QString missing = missingDecoder(); !missing.isEmpty())
        GTEST_SKIP() << "GStreamer lacks " << missing.toStdString() << " (scripts/setup installs it)";
    ASSERT_TRUE(MediaSamples::writeY4mClip(path("clip.y4m"), 160, 120, 25, 75));
    QString error;
    if (!platform::VideoTranscoder::transcodeToMp4(path("clip.y4m"), path("clip.mp4"), &error))
        GTEST_SKIP() << "no MP4 encoder to make the clip: " << error.toStdString();
    ASSERT_TRUE(MediaSamples::writeWavTone(path("tone.wav"), 16000, 3.0));

    struct Case {
        const char *file;
        const char *kind;
        const char *cell;
    };
    for (const Case &c : {Case{"clip.mp4", "video", "videoCell"}, Case{"tone.wav", "audio", "audioCell"}}) {
        SCOPED_TRACE(c.file);
        auto field = placed();
        CreateAttachmentObject item;
        item.objectType = QString::fromLatin1(c.kind);
        item.objectAny = QVariant(QUrl::fromLocalFile(path(c.file)));
        item.fileName = QString::fromLatin1(c.file);
        item.isRemote = false;
        field->collectionViewContentArray.prepend(item);
        emit field->presentationChanged();
        AttachmentCell *cell = firstCell();
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->objectName(), QString::fromLatin1(c.cell));

        ASSERT_TRUE(UiDriver::click(cell));
        ASSERT_TRUE(UiDriver::waitUntil([this] { return player() && player()->player(); }));
        EXPECT_EQ(player()->title(), QString::fromLatin1(c.file));
        platform::MediaPlayerView *playing = player()->player();
        ASSERT_TRUE(playing->playerView()) << "the player module is built beside the tests";
        EXPECT_TRUE(UiDriver::waitUntil([playing] { return playing->position() > 300; }, 10000))
            << "position " << playing->position() << ", error: " << playing->error().toStdString();

        QAbstractButton *back = backButton();
        ASSERT_TRUE(back);
        ASSERT_TRUE(UiDriver::click(back));
        EXPECT_TRUE(UiDriver::waitUntil([this] { return player() == nullptr; }));
        records.clear();
        QCoreApplication::processEvents();
    }
}

TEST_F(AttachmentOpeningUiTest, NothingPlaysWithoutAScreenOrAFile)
{
    ASSERT_TRUE(MediaSamples::writeWavTone(path("tone.wav"), 8000, 0.5));
    struct Case {
        const char *name;
        bool withScreen;
        QString file;
    };
    const Case cases[] = {
        {"no screen", false, path("tone.wav")},
        {"no file", true, path("gone.wav")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto field = placed(c.withScreen);
        CreateAttachmentObject item;
        item.objectType = u"audio"_s;
        item.objectAny = QVariant(QUrl::fromLocalFile(c.file));
        item.isRemote = false;
        field->collectionViewContentArray.prepend(item);
        emit field->presentationChanged();
        ASSERT_TRUE(UiDriver::click(firstCell()));
        QCoreApplication::processEvents();
        EXPECT_EQ(player(), nullptr);
        EXPECT_EQ(window->topLayer(), window->rootViewController());
        records.clear();
        QCoreApplication::processEvents();
    }
}

} // namespace
