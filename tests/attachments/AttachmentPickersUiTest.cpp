#include "attachments/AttachmentCell.h"
#include "attachments/AttachmentField.h"
#include "attachments/AttachmentFieldWidget.h"
#include "attachments/MediaCell.h"
#include "platform/ui/FileDialogPicker.h"
#include "platform/ui/FilePicker.h"
#include "support/QueuedFilePicker.h"
#include "platform/ui/ImageEditor.h"
#include "platform/ui/PainterImageEditor.h"
#include "support/FieldViewsFixture.h"
#include "ui/AttachmentPopUp.h"

#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPromise>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

namespace {

using platform::Json;

// Answers every edit with the picture turned a quarter, or with a cancel.
class TurningEditor : public platform::ImageEditor {
public:
    bool cancel = false;
    // The user is still editing: the answer waits for finish().
    bool hold = false;
    int opened = 0;
    void edit(QWidget *, const QImage &image, const Texts &, Edited done) override
    {
        ++opened;
        if (hold) {
            held = std::move(done);
            heldImage = image;
            return;
        }
        done(cancel ? std::nullopt : std::optional<QImage>(image.transformed(QTransform().rotate(90))));
    }
    void finish()
    {
        if (held)
            std::exchange(held, {})(heldImage.transformed(QTransform().rotate(90)));
    }
    Edited held;
    QImage heldImage;
};

class AttachmentPickersUiTest : public FieldViewsFixture {
protected:
    void SetUp() override
    {
        FieldViewsFixture::SetUp();
        platform::FilePicker::setShared(&picker);
        platform::ImageEditor::setShared(&editor);
    }
    void TearDown() override
    {
        platform::FilePicker::setShared(nullptr);
        platform::ImageEditor::setShared(nullptr);
        FieldViewsFixture::TearDown();
    }

    std::shared_ptr<AttachmentField> placed(const QList<Json> &rules)
    {
        AttachmentField::Settings settings;
        settings.fieldId = QStringLiteral("attachment");
        settings.title = QStringLiteral("Files");
        settings.rules = rules;
        auto field = place(std::make_shared<AttachmentField>(settings));
        // Each pick arrives when the test finishes its promise.
        field->readPick = [this](const QString &path, bool, bool) {
            promises.push_back(std::make_unique<QPromise<AttachmentField::PickedMedia>>());
            picked.append(path);
            promises.back()->start();
            return promises.back()->future();
        };
        return field;
    }
    static QList<Json> sizeRule()
    {
        return {Json::object().set("name", Json("maxAttachmentSize")).set("details", Json("500"))};
    }

    QString fileOf(const QString &name, qint64 bytes)
    {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, '\0'));
        return file.fileName();
    }

    // A photo's place in the test's folder; a pick of it arrives as that file too.
    QString photoPath(const QString &name) const { return folder.filePath(name); }

    // Pick index arrives with a picture of the given width and size text. A pick of a place
    // in the test's folder leaves the picture there as its file: a photo is its file.
    void arrive(int index, int width, const std::optional<QString> &sizeText = std::nullopt)
    {
        AttachmentField::PickedMedia media;
        media.image = QImage(width, 10, QImage::Format_RGB32);
        media.image.fill(Qt::darkGreen);
        if (picked.at(index).startsWith(folder.path() + u'/'))
            media.image.save(picked.at(index));
        media.sizeText = sizeText;
        promises.at(index)->addResult(media);
        promises.at(index)->finish();
        QCoreApplication::processEvents();
    }

    static int widthAt(const AttachmentField &field, int position)
    {
        return field.collectionViewContentArray.at(position).objectAny->value<QImage>().width();
    }

    QueuedFilePicker picker;
    TurningEditor editor;
    QTemporaryDir folder;
    std::vector<std::unique_ptr<QPromise<AttachmentField::PickedMedia>>> promises;
    QStringList picked;
};

TEST_F(AttachmentPickersUiTest, APickedDocumentPassesTheSizeRuleOrIsRefused)
{
    auto field = placed(sizeRule());
    picker.answers = {{fileOf(QStringLiteral("fits.pdf"), 500000)}, {fileOf(QStringLiteral("over.pdf"), 501000)}, {}};
    field->openDocumentPicker();
    ASSERT_EQ(field->collectionViewContentArray.size(), 1);
    EXPECT_EQ(field->collectionViewContentArray.first().fileSize, QStringLiteral("500"));
    EXPECT_EQ(field->collectionViewContentArray.first().objectType, QStringLiteral("document"));
    EXPECT_EQ(field->dynamicValidationSize, 500);
    EXPECT_EQ(reports.size(), 1);

    field->openDocumentPicker();
    platform::AlertController *alert = waitForAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->alertTitle(), QStringLiteral("Exceed size"));
    EXPECT_TRUE(alert->triggerAction(QStringLiteral("Ok")));
    EXPECT_EQ(field->collectionViewContentArray.size(), 1);
    EXPECT_EQ(reports.size(), 1) << "a refused file is no change";

    field->openDocumentPicker();
    EXPECT_EQ(picker.documents, 3);
    EXPECT_EQ(field->collectionViewContentArray.size(), 1) << "a cancelled picker changes nothing";
    EXPECT_EQ(field->dynamicValidationSize, 500);

    // Without a size rule nothing is measured or counted.
    records.clear();
    reports.clear();
    auto free = placed({});
    picker.answers = {{fileOf(QStringLiteral("huge.pdf"), 900000)}};
    // The add button's menu, its document row.
    ASSERT_TRUE(UiDriver::click(rowOf<QWidget>(free.get())->findChild<QWidget *>(QStringLiteral("buttonAddAttachment"))));
    platform::AlertController *menu = waitForAlert();
    auto *sources = menu ? qobject_cast<AttachmentPopUp *>(menu->contentViewController()) : nullptr;
    ASSERT_NE(sources, nullptr);
    ASSERT_TRUE(UiDriver::click(sources->tableView()->cellForRow({0, 3})));
    QCoreApplication::processEvents();
    ASSERT_EQ(free->collectionViewContentArray.size(), 1);
    EXPECT_EQ(free->collectionViewContentArray.first().fileSize, QString());
    EXPECT_EQ(free->dynamicValidationSize, 0);
}

TEST_F(AttachmentPickersUiTest, PicksTakeTheirOwnPlacesWhateverOrderTheyArriveIn)
{
    auto field = placed({});
    field->addDocument(QUrl::fromLocalFile(QStringLiteral("/files/older.pdf")), QString(), false, QString());
    reports.clear();
    picker.answers = {{QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b.png"), QStringLiteral("/p/c.jpg")}};
    QSignalSpy settled(field.get(), &AttachmentField::picksSettled);
    field->openPhotoLibrary();
    ASSERT_EQ(field->collectionViewContentArray.size(), 4) << "a placeholder per pick at once";
    EXPECT_EQ(reports.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(AttachmentField::isPending(field->collectionViewContentArray.at(i))) << i;

    arrive(2, 30);
    arrive(0, 10);
    EXPECT_TRUE(AttachmentField::isPending(field->collectionViewContentArray.at(1))) << "still waiting";
    EXPECT_EQ(settled.count(), 0);
    arrive(1, 20);
    EXPECT_EQ(settled.count(), 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(widthAt(*field, i), 10 * (i + 1)) << i;
        EXPECT_FALSE(AttachmentField::isPending(field->collectionViewContentArray.at(i))) << i;
        EXPECT_EQ(field->collectionViewContentArray.at(i).objectType, QStringLiteral("image"));
    }
    EXPECT_EQ(field->collectionViewContentArray.at(3).objectType, QStringLiteral("document"));
    EXPECT_EQ(reports.size(), 6) << "once per placeholder, once per placing";
}

TEST_F(AttachmentPickersUiTest, ARefusedPickLeavesTheOthersInPlaceWithOneAlert)
{
    auto field = placed(sizeRule());
    picker.answers = {{QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b.jpg"), QStringLiteral("/p/c.jpg")},
                      {QStringLiteral("/p/d.jpg"), QStringLiteral("/p/e.mov")}};
    field->openPhotoLibrary();
    arrive(1, 20, QStringLiteral("900"));
    arrive(0, 10, QStringLiteral("100"));
    EXPECT_EQ(platform::AlertController::topAlert(window.get()), nullptr) << "the alert waits for the last pick";
    // A second selection while the first is still being read.
    field->openPhotoLibrary();
    ASSERT_EQ(field->collectionViewContentArray.size(), 4);
    EXPECT_EQ(picked.mid(3), (QStringList{QStringLiteral("/p/d.jpg"), QStringLiteral("/p/e.mov")}));
    EXPECT_EQ(field->collectionViewContentArray.at(1).objectType, QStringLiteral("videoAsset"));
    arrive(4, 50, QStringLiteral("50"));
    arrive(2, 30, QStringLiteral("200"));
    arrive(3, 40, QStringLiteral("100"));

    ASSERT_EQ(field->collectionViewContentArray.size(), 4);
    EXPECT_EQ(widthAt(*field, 0), 40);
    EXPECT_EQ(widthAt(*field, 1), 50);
    EXPECT_EQ(field->collectionViewContentArray.at(1).objectURL, QUrl::fromLocalFile(QStringLiteral("/p/e.mov")));
    EXPECT_EQ(widthAt(*field, 2), 10);
    EXPECT_EQ(widthAt(*field, 3), 30);
    EXPECT_EQ(field->dynamicValidationSize, 450);
    platform::AlertController *alert = waitForAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->alertTitle(), QStringLiteral("Exceed size"));
    EXPECT_TRUE(alert->triggerAction(QStringLiteral("Ok")));
    EXPECT_EQ(reports.size(), 5 + 5);
}

TEST_F(AttachmentPickersUiTest, APlaceholderRemovedMeanwhileTakesNothing)
{
    auto field = placed({});
    picker.answers = {{QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b.jpg")}};
    field->openPhotoLibrary();
    field->removeAttachment(0);
    arrive(0, 10);
    arrive(1, 20);
    ASSERT_EQ(field->collectionViewContentArray.size(), 1);
    EXPECT_EQ(widthAt(*field, 0), 20) << "the late pick fills its own placeholder, not another item";
}

TEST_F(AttachmentPickersUiTest, OnlyWhatCanBeSentIsOfferedAndAnUnreadablePickIsRefusedAtOnce)
{
    // Every ending the photo and video dialog offers is a photo this machine reads or a
    // video the field sends as one.
    const QStringList patterns = platform::FileDialogPicker::photoAndVideoFilter().split(QLatin1Char(' '));
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    for (const QString &pattern : patterns) {
        ASSERT_TRUE(pattern.startsWith(QStringLiteral("*."))) << pattern.toStdString();
        const QString ending = pattern.mid(2);
        const bool video = AttachmentField::kindOfFile(QStringLiteral("x.") + ending) == QLatin1StringView("videos");
        EXPECT_TRUE(video || readable.contains(ending.toLatin1())) << pattern.toStdString();
    }
    for (const char *offered : {"*.jpg", "*.png", "*.webp", "*.mp4", "*.mov"})
        EXPECT_TRUE(patterns.contains(QString::fromLatin1(offered))) << offered;

    // A name typed into the dialog can still be any file: a WebM clip and a broken photo are
    // refused as they are picked, with one message, and only the real photo is queued.
    auto field = placed({});
    field->readPick = {};
    QImage photo(16, 12, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    const QString good = folder.filePath(QStringLiteral("parcel.png"));
    ASSERT_TRUE(photo.save(good));
    picker.answers = {{fileOf(QStringLiteral("unboxing.webm"), 4000), fileOf(QStringLiteral("broken.jpg"), 300), good}};
    QSignalSpy settled(field.get(), &AttachmentField::picksSettled);
    field->openPhotoLibrary();
    ASSERT_TRUE(settled.wait(10000));
    ASSERT_EQ(field->collectionViewContentArray.size(), 1) << "nothing that cannot be sent waits in the list";
    EXPECT_EQ(field->collectionViewContentArray.first().objectType, QStringLiteral("image"));
    EXPECT_EQ(widthAt(*field, 0), 16);
    platform::AlertController *alert = waitForAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), text("fileUnreadable"));
    EXPECT_TRUE(alert->triggerAction(text("ok")));
    QCoreApplication::processEvents();
    EXPECT_EQ(platform::AlertController::topAlert(window.get()), nullptr) << "one message for the selection";
}

TEST_F(AttachmentPickersUiTest, PhotosAreReadUprightAndMeasuredOnAWorker)
{
    QImage photo(64, 32, QImage::Format_RGB32);
    photo.fill(Qt::red);
    const QString path = folder.filePath(QStringLiteral("wide.png"));
    ASSERT_TRUE(photo.save(path));
    const AttachmentField::PickedMedia media = AttachmentField::readOnWorker(path, false, true).result();
    EXPECT_EQ(media.image.size(), QSize(64, 32));
    ASSERT_TRUE(media.sizeText);
    EXPECT_EQ(*media.sizeText, AttachmentField::jpegSizeText(photo));
    // A photo taken on its side carries the turn in its EXIF data, and is read turned.
    const QString turned = folder.filePath(QStringLiteral("turned.jpg"));
    QImageWriter writer(turned, "jpeg");
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(writer.write(photo));
    EXPECT_EQ(AttachmentField::readOnWorker(turned, false, false).result().image.size(), QSize(32, 64));
    EXPECT_FALSE(AttachmentField::readOnWorker(turned, false, false).result().sizeText) << "measured only under a rule";
    const AttachmentField::PickedMedia unreadable =
        AttachmentField::readOnWorker(folder.filePath(QStringLiteral("gone.jpg")), false, true).result();
    EXPECT_TRUE(unreadable.image.isNull());
    EXPECT_EQ(unreadable.sizeText, QStringLiteral("10000"));
    EXPECT_EQ(AttachmentField::readOnWorker(fileOf(QStringLiteral("clip.mov"), 2000), true, true).result().sizeText,
              QStringLiteral("2"));
}

TEST_F(AttachmentPickersUiTest, AnEditedPhotoIsSentAgainAndACancelChangesNothing)
{
    auto field = placed({});
    picker.answers = {{photoPath(QStringLiteral("a.jpg"))}};
    field->openPhotoLibrary();
    arrive(0, 40);
    field->addDocument(QUrl::fromLocalFile(QStringLiteral("/files/b.pdf")), QString(), false, QString());
    field->collectionViewContentArray[1].tempId = QStringLiteral("temp-7");
    reports.clear();

    field->editImage(0);
    EXPECT_EQ(editor.opened, 0) << "a document is not a photo";
    field->editImage(1);
    EXPECT_FALSE(field->editedItemToken) << "the edit has ended";
    EXPECT_EQ(field->collectionViewContentArray.at(1).objectAny->value<QImage>().size(), QSize(10, 40));
    EXPECT_FALSE(field->collectionViewContentArray.at(1).tempId) << "uploaded before the edit: sent again";

    editor.cancel = true;
    field->editImage(1);
    EXPECT_EQ(field->collectionViewContentArray.at(1).objectAny->value<QImage>().size(), QSize(10, 40));
    EXPECT_EQ(reports.size(), 0) << "the editor reports nothing";

    // The editor's picture for another kind of item replaces it with a photo; with none
    // being edited, nothing changes.
    field->editedItemToken = field->collectionViewContentArray.at(0).itemToken;
    field->applyEditedImage(QImage(8, 8, QImage::Format_RGB32));
    EXPECT_EQ(field->collectionViewContentArray.at(0).objectType, QStringLiteral("image"));
    field->editedItemToken.reset();
    field->applyEditedImage(QImage(9, 9, QImage::Format_RGB32));
    EXPECT_EQ(field->collectionViewContentArray.at(0).objectAny->value<QImage>().width(), 8);
}

TEST_F(AttachmentPickersUiTest, AnEditLandsOnItsOwnPhotoWhateverMovedMeanwhile)
{
    auto field = placed({});
    field->addDocument(QUrl::fromLocalFile(fileOf(QStringLiteral("report.pdf"), 100)), QString(), false, QString());
    picker.answers = {{photoPath(QStringLiteral("old.jpg"))}, {photoPath(QStringLiteral("new.jpg"))}};
    field->openPhotoLibrary();
    arrive(0, 40);
    ASSERT_EQ(field->collectionViewContentArray.size(), 2);

    // A second pick's placeholder goes in front while the user edits the older photo.
    field->openPhotoLibrary();
    ASSERT_EQ(field->collectionViewContentArray.size(), 3);
    editor.hold = true;
    QCoreApplication::processEvents();
    auto *row = rowOf<AttachmentFieldWidget>(field.get());
    ASSERT_NE(row, nullptr);
    auto *photoCell = qobject_cast<MediaCell *>(row->cells().value(1));
    ASSERT_NE(photoCell, nullptr);
    ASSERT_TRUE(UiDriver::click(photoCell->buttonEdit()));
    ASSERT_EQ(editor.opened, 1);

    // The pick cannot be read: its placeholder goes, and every position moves.
    AttachmentField::PickedMedia unreadable;
    unreadable.unreadable = true;
    promises.at(1)->addResult(unreadable);
    promises.at(1)->finish();
    QCoreApplication::processEvents();
    ASSERT_EQ(field->collectionViewContentArray.size(), 2);
    if (platform::AlertController *alert = waitForAlert())
        alert->triggerAction(text("ok"));

    editor.finish();
    ASSERT_EQ(field->collectionViewContentArray.size(), 2);
    EXPECT_EQ(field->collectionViewContentArray.at(0).objectType, QStringLiteral("image"));
    EXPECT_EQ(field->collectionViewContentArray.at(0).objectAny->value<QImage>().size(), QSize(10, 40))
        << "the photo that was edited took the picture";
    EXPECT_EQ(field->collectionViewContentArray.at(1).objectType, QStringLiteral("document"))
        << "the document that now stands where the photo stood is untouched";
    EXPECT_EQ(AttachmentCell::shownName(field->collectionViewContentArray.at(1)), QStringLiteral("report.pdf"));

    // An edit of a photo removed meanwhile has nowhere to go.
    QCoreApplication::processEvents();
    ASSERT_TRUE(UiDriver::click(qobject_cast<MediaCell *>(row->cells().value(0))->buttonEdit()));
    field->removeAttachment(0);
    editor.finish();
    ASSERT_EQ(field->collectionViewContentArray.size(), 1);
    EXPECT_EQ(field->collectionViewContentArray.at(0).objectType, QStringLiteral("document"));
}

TEST_F(AttachmentPickersUiTest, AChangeRemakesOnlyTheCellOfTheItemThatChanged)
{
    auto field = placed({});
    picker.answers = {{photoPath(QStringLiteral("a.jpg")), photoPath(QStringLiteral("b.jpg")), photoPath(QStringLiteral("c.jpg"))}};
    field->openPhotoLibrary();
    for (int i = 0; i < 3; ++i)
        arrive(i, 10 * (i + 1));
    auto *row = rowOf<AttachmentFieldWidget>(field.get());
    ASSERT_NE(row, nullptr);
    const QList<AttachmentCell *> photos = row->cells();
    ASSERT_EQ(photos.size(), 3);
    const auto positions = [row] {
        QCoreApplication::processEvents();
        QList<int> xs;
        for (AttachmentCell *cell : row->cells())
            xs.append(cell->isVisible() ? cell->x() : -1);
        return xs;
    };

    // Added: one new cell in front, the others are the same cells, in order.
    field->addDocument(QUrl::fromLocalFile(fileOf(QStringLiteral("notes.pdf"), 100)), QString(), false, QString());
    ASSERT_EQ(row->cells().size(), 4);
    EXPECT_EQ(row->cells().mid(1), photos);
    QList<int> xs = positions();
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()) && xs.first() >= 0) << "shown newest first, left to right";

    // Removed with its button: the others stay.
    ASSERT_TRUE(UiDriver::click(row->cells().at(2)->removeButton()));
    QCoreApplication::processEvents();
    EXPECT_EQ(row->cells().mid(1), (QList<AttachmentCell *>{photos.at(0), photos.at(2)}));

    // Edited: only its cell is made again.
    ASSERT_TRUE(UiDriver::click(qobject_cast<MediaCell *>(row->cells().at(1))->buttonEdit()));
    ASSERT_EQ(row->cells().size(), 3);
    EXPECT_NE(row->cells().at(1), photos.at(0));
    EXPECT_EQ(row->cells().at(2), photos.at(2));
    xs = positions();
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()) && xs.first() >= 0);
}

TEST_F(AttachmentPickersUiTest, ThePainterEditorTurnsUndoesAndHandsBackThePicture)
{
    platform::PainterImageEditor painter;
    std::optional<QImage> result;
    int answers = 0;
    const platform::ImageEditor::Texts texts{QStringLiteral("Rotate"), QStringLiteral("Crop"), QStringLiteral("Undo"), QStringLiteral("Cancel"),
                                             QStringLiteral("Done")};
    painter.edit(window.get(), QImage(60, 20, QImage::Format_RGB32), texts, [&](const std::optional<QImage> &image) {
        ++answers;
        result = image;
    });
    auto *dialog = window->findChild<QDialog *>(QStringLiteral("imageEditor"));
    ASSERT_NE(dialog, nullptr);
    for (const char *name : {"rotate", "rotate", "undo"})
        ASSERT_TRUE(UiDriver::click(dialog->findChild<QPushButton *>(QString::fromLatin1(name)))) << name;
    ASSERT_TRUE(UiDriver::click(dialog->findChild<QPushButton *>(QStringLiteral("done"))));
    ASSERT_EQ(answers, 1);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->size(), QSize(20, 60));

    painter.edit(window.get(), QImage(60, 20, QImage::Format_RGB32), texts, [&](const std::optional<QImage> &image) {
        ++answers;
        result = image;
    });
    QCoreApplication::processEvents();
    dialog = nullptr;
    for (auto *open : window->findChildren<QDialog *>(QStringLiteral("imageEditor")))
        if (open->isVisible())
            dialog = open;
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(UiDriver::click(dialog->findChild<QPushButton *>(QStringLiteral("cancel"))));
    EXPECT_EQ(answers, 2);
    EXPECT_FALSE(result);
}

} // namespace
