#include "attachments/AttachmentField.h"
#include "attachments/AttachmentFieldWidget.h"
#include "attachments/VideoCell.h"
#include "platform/core/ManualClock.h"
#include "platform/ui/CameraCapture.h"
#include "platform/ui/CameraScreen.h"
#include "platform/ui/PainterImageEditor.h"
#include "platform/ui/VideoPoster.h"
#include "support/FieldViewsFixture.h"
#include "support/MediaSamples.h"

#include <QDialog>
#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

using platform::Json;

// A machine with or without a camera, whose screen hands back what the test queued.
class AttachmentCameraStandInCamera : public platform::CameraCapture {
public:
    bool present = true;
    // Left empty, it plays a camera the user cancelled; a Captured with a picture is a photo, one
    // with a null picture and a path is a recording.
    std::optional<Captured> answer;
    int opened = 0;
    bool hasVideoInput() override { return present; }
    void capture(QWidget *, const Texts &, Done done) override
    {
        // Counted before answering, so cancelled captures count too. The answer is given before
        // capture returns, which is why the tests can look at the field straight after openCamera.
        ++opened;
        done(answer);
    }
};

class AttachmentCameraUiTest : public FieldViewsFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the clock set below belongs to its services.
        FieldViewsFixture::SetUp();
        platform::CameraCapture::setShared(&camera);
        // A photo taken at this moment is named IMG_20260304_102030.jpg.
        services->clock().setNow(QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30)));
    }
    void TearDown() override
    {
        // The shared pointer refers to a member of this fixture, so it is cleared before that
        // member is destroyed.
        platform::CameraCapture::setShared(nullptr);
        FieldViewsFixture::TearDown();
    }

    std::shared_ptr<AttachmentField> placed(const QList<Json> &rules)
    {
        AttachmentField::Settings settings;
        settings.fieldId = QStringLiteral("attachment");
        settings.title = QStringLiteral("Files");
        settings.rules = rules;
        return place(std::make_shared<AttachmentField>(settings));
    }
    // Sorted by name, so the comparisons below can rely on the order: the plain name comes before
    // the one ending in _1, because a dot sorts before an underscore.
    QStringList pictures() const
    {
        return QDir(services->paths().picturesDir()).entryList(QDir::Files, QDir::Name);
    }
    // A photo of noise, which JPEG cannot make small: about a megabyte at full quality.
    static QImage noisyPhoto(int side)
    {
        QImage photo(side, side, QImage::Format_RGB32);
        // A fixed seed gives the same noise, and so the same file size, on each run. The mask in
        // the loop sets the top byte, which Format_RGB32 expects to be 0xff.
        QRandomGenerator random(7);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                photo.setPixel(x, y, random.generate() | 0xff000000u);
        return photo;
    }

    AttachmentCameraStandInCamera camera;
    QTemporaryDir folder;
};

TEST_F(AttachmentCameraUiTest, ACameraPhotoIsKeptInPicturesAndAddedUnderTheSizeRule)
{
    // No camera: nothing opens, from the row's button either.
    auto field = placed({Json::object().set("name", Json("maxAttachmentSize")).set("details", Json("500"))});
    camera.present = false;
    ASSERT_TRUE(UiDriver::click(rowOf<QWidget>(field.get())->findChild<QPushButton *>(QStringLiteral("buttonCamera"))));
    EXPECT_EQ(camera.opened, 0);

    camera.present = true;
    QImage small(40, 30, QImage::Format_RGB32);
    small.fill(Qt::darkGreen);
    camera.answer = platform::CameraCapture::Captured{small, QString()};
    ASSERT_TRUE(UiDriver::click(rowOf<QWidget>(field.get())->findChild<QPushButton *>(QStringLiteral("buttonCamera"))));
    ASSERT_EQ(field->collectionViewContentArray.size(), 1);
    // A reference into the list, read before the next openCamera: a later insertion may move the
    // items and leave it dangling.
    const CreateAttachmentObject &photo = field->collectionViewContentArray.first();
    EXPECT_EQ(photo.objectType, QStringLiteral("image"));
    EXPECT_EQ(photo.objectAny->value<QImage>().size(), QSize(40, 30));
    // The size shown is that of the picture as a JPEG, not of its raw pixels.
    EXPECT_EQ(photo.fileSize, AttachmentField::jpegSizeText(small));
    EXPECT_EQ(reports.size(), 1);
    EXPECT_EQ(pictures(), QStringList{QStringLiteral("IMG_20260304_102030.jpg")});

    // Over the rule: refused with the alert, and kept in Pictures all the same.
    camera.answer = platform::CameraCapture::Captured{noisyPhoto(600), QString()};
    // Same clock time as the first photo, so this one also puts the file naming to the test.
    field->openCamera();
    platform::AlertController *alert = waitForAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->alertTitle(), QStringLiteral("Exceed size"));
    EXPECT_TRUE(alert->triggerAction(QStringLiteral("Ok")));
    EXPECT_EQ(field->collectionViewContentArray.size(), 1);
    EXPECT_EQ(reports.size(), 1);
    EXPECT_EQ(pictures(), (QStringList{QStringLiteral("IMG_20260304_102030.jpg"), QStringLiteral("IMG_20260304_102030_1.jpg")}))
        << "a photo of the same second gets a name of its own";

    // A cancelled camera changes nothing.
    camera.answer.reset();
    field->openCamera();
    // Three openings: the green photo, the noisy one and the cancelled one. The first click, made
    // without a camera, is not among them.
    EXPECT_EQ(camera.opened, 3);
    EXPECT_EQ(field->collectionViewContentArray.size(), 1);
    EXPECT_EQ(pictures().size(), 2);
}

TEST_F(AttachmentCameraUiTest, VideosArePosteredByTheirFirstFrame)
{
    // A one-second clip, under an ending the pickers take for a video.
    const QString clip = folder.filePath(QStringLiteral("clip.mov"));
    ASSERT_TRUE(MediaSamples::writeY4mClip(clip, 64, 48, 10, 10));
    // This picture is the yardstick for the rest of the test: the picked item and both cells must
    // show the same one.
    const QImage poster = platform::VideoPoster::generateThumbnail(clip);
    ASSERT_FALSE(poster.isNull()) << "the video module reads the clip";
    EXPECT_EQ(poster.size(), QSize(64, 48));
    EXPECT_TRUE(platform::VideoPoster::generateThumbnail(folder.filePath(QStringLiteral("none.mov"))).isNull());

    // Picked with the photos: read on a worker, placed with its poster and its file.
    auto field = placed({});
    // The spy has to exist before the pick starts, or an early signal would be missed. Ten seconds
    // is the upper limit; the wait ends as soon as the signal comes.
    QSignalSpy settled(field.get(), &AttachmentField::picksSettled);
    field->addPickedAssets({clip});
    ASSERT_TRUE(settled.wait(10000));
    ASSERT_EQ(field->collectionViewContentArray.size(), 1);
    const CreateAttachmentObject &picked = field->collectionViewContentArray.first();
    // A picked video carries its poster in objectAny and its file in objectURL, whereas the
    // recorded one further down is a "video" with the file's URL in objectAny.
    EXPECT_EQ(picked.objectType, QStringLiteral("videoAsset"));
    EXPECT_EQ(picked.objectAny->value<QImage>(), poster);
    EXPECT_EQ(picked.objectURL, QUrl::fromLocalFile(clip));

    // Recorded by the camera: a video item, whose cell makes the same poster.
    camera.answer = platform::CameraCapture::Captured{QImage(), clip};
    field->openCamera();
    ASSERT_EQ(field->collectionViewContentArray.size(), 2);
    // New items go to the front, so the recording is at 0 and the picked clip has moved to 1.
    EXPECT_EQ(field->collectionViewContentArray.first().objectType, QStringLiteral("video"));
    EXPECT_EQ(field->collectionViewContentArray.first().objectAny->toUrl(), QUrl::fromLocalFile(clip));
    // Lets the row catch up with the list before its cells are read.
    QCoreApplication::processEvents();
    auto *row = rowOf<AttachmentFieldWidget>(field.get());
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->cells().size(), 2);
    for (AttachmentCell *cell : row->cells())
        EXPECT_EQ(qobject_cast<VideoCell *>(cell)->shownImage(), poster);
    EXPECT_TRUE(pictures().isEmpty()) << "only photos go to Pictures";
}

TEST_F(AttachmentCameraUiTest, TheCameraScreenTakesThePictureShownOrIsCancelled)
{
    const platform::CameraCapture::Texts texts{QStringLiteral("Camera"), QStringLiteral("Take photo"),
                                               QStringLiteral("Record video"), QStringLiteral("Stop"),
                                               QStringLiteral("Cancel")};
    // Counting the answers, besides keeping the last one, shows a screen that answers twice.
    int answers = 0;
    std::optional<platform::CameraCapture::Captured> taken;
    auto open = [&] {
        auto *screen = new platform::CameraScreen(texts, window.get());
        screen->onDone = [&](const std::optional<platform::CameraCapture::Captured> &captured) {
            ++answers;
            taken = captured;
        };
        screen->open();
        // The QPointer turns null once the screen is deleted, which is how the test sees it close.
        return QPointer<platform::CameraScreen>(screen);
    };
    QPointer<platform::CameraScreen> screen = open();
    EXPECT_FALSE(screen->recordButton()->isEnabled()) << "nothing to record without a running camera";
    ASSERT_TRUE(UiDriver::click(screen->takePhotoButton()));
    EXPECT_EQ(answers, 0) << "no picture yet, no photo";
    QImage frame(80, 60, QImage::Format_RGB32);
    frame.fill(Qt::blue);
    // A frame handed in directly takes the place of a running camera's picture.
    screen->showFrame(frame);
    ASSERT_TRUE(UiDriver::click(screen->takePhotoButton()));
    ASSERT_EQ(answers, 1);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->photo, frame);
    EXPECT_TRUE(UiDriver::waitUntil([&] { return screen.isNull(); })) << "the screen closes with its answer";

    screen = open();
    ASSERT_TRUE(UiDriver::click(screen->cancelButton()));
    // The variable still held the blue frame from the first screen, so finding it empty proves
    // that Cancel delivered an empty answer.
    EXPECT_EQ(answers, 2);
    EXPECT_FALSE(taken);
    screen = open();
    QTest::keyClick(screen.data(), Qt::Key_Escape);
    EXPECT_EQ(answers, 3) << "Escape cancels, answered once";
    EXPECT_FALSE(taken);
}

TEST_F(AttachmentCameraUiTest, ThePainterEditorCropsToTheDraggedFrame)
{
    platform::PainterImageEditor painter;
    std::optional<QImage> result;
    const platform::ImageEditor::Texts texts{QStringLiteral("Rotate"), QStringLiteral("Crop"), QStringLiteral("Undo"),
                                             QStringLiteral("Cancel"), QStringLiteral("Done")};
    QImage picture(200, 200, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // The call returns while the dialog is still open; the result arrives through the callback
    // once Done is clicked.
    painter.edit(window.get(), picture, texts, [&](const std::optional<QImage> &image) { result = image; });
    auto *dialog = window->findChild<QDialog *>(QStringLiteral("imageEditor"));
    ASSERT_NE(dialog, nullptr);
    auto *canvas = dialog->findChild<QWidget *>(QStringLiteral("imageEditorCanvas"));
    auto *crop = dialog->findChild<QPushButton *>(QStringLiteral("crop"));
    ASSERT_NE(canvas, nullptr);
    ASSERT_TRUE(UiDriver::click(crop));
    EXPECT_TRUE(crop->isChecked());
    // The picture fills the square canvas's middle: a drag over its top-left quarter.
    const int side = qMin(canvas->width(), canvas->height());
    const QPoint origin((canvas->width() - side) / 2, (canvas->height() - side) / 2);
    UiDriver::swipe(canvas, origin + QPoint(1, 1), origin + QPoint(side / 2, side / 2));
    EXPECT_FALSE(crop->isChecked()) << "one crop per press";
    // A click while cropping is no crop.
    ASSERT_TRUE(UiDriver::click(crop));
    UiDriver::click(canvas, origin + QPoint(5, 5));
    ASSERT_TRUE(UiDriver::click(dialog->findChild<QPushButton *>(QStringLiteral("done"))));
    ASSERT_TRUE(result);
    // Half of 200 is 100; the 3 pixels of slack cover the drag's start one pixel in and rounding
    // between canvas and picture. A second crop taken from the click would have left far less.
    EXPECT_NEAR(result->width(), 100, 3);
    EXPECT_NEAR(result->height(), 100, 3);
}

} // namespace
