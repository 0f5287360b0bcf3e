#include "attachments/AttachmentField.h"
#include "attachments/AttachmentFieldWidget.h"
#include "attachments/AttachmentCell.h"
#include "attachments/AttachmentPermission.h"
#include "attachments/AudioRecorder.h"
#include "attachments/RecorderPopUp.h"
#include "platform/core/AudioDevices.h"
#include "platform/core/AudioModule.h"
#include "platform/ui/CameraCapture.h"
#include "platform/ui/FilePicker.h"
#include "support/FieldViewsFixture.h"
#include "ui/AttachmentPopUp.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <deque>

namespace {

using platform::Json;

// What one recording of the stand-in microphone did; the test sets its time and level.
struct TakeLog {
    // Has to be set before the take is constructed, because the take's constructor creates the
    // file there.
    QString path;
    // Read back live through the take's seconds(), so a test can move it while the recording runs.
    double seconds = 0;
    bool recording = false;
    bool alive = false;
    int pauses = 0;
    int resumes = 0;
    bool stopped = false;
    // The stop cannot finish the file (a full disk).
    bool stopFails = false;
};

// The log is shared with the test, so its path and flags can still be read after the recorder has
// destroyed the take itself.
class StandInTake : public platform::AudioTake {
public:
    StandInTake(std::shared_ptr<TakeLog> log, platform::AudioRunListener listener)
        : log_(std::move(log)), listener(std::move(listener))
    {
        // Four bytes make the file exist and be non-empty, as a real recording would. The local
        // QFile closes at the end of the constructor, so the bytes are on disk before the test
        // looks.
        QFile file(log_->path);
        if (file.open(QIODevice::WriteOnly))
            file.write("RIFF");
        log_->recording = true;
        log_->alive = true;
    }
    ~StandInTake() override { log_->alive = false; }
    bool isRecording() const override { return log_->recording; }
    void pause() override { log_->recording = false, ++log_->pauses; }
    void resume() override { log_->recording = true, ++log_->resumes; }
    // The comma operators run left to right and the last value is returned: the log says stopped
    // and not recording even when stopFails makes the result false.
    bool stop() override { return log_->recording = false, log_->stopped = true, !log_->stopFails; }
    double seconds() const override { return log_->seconds; }
    float averagePower() const override { return -20; }

    std::shared_ptr<TakeLog> log_;
    // Public so that a test can call failed() on it and play a device that breaks during the
    // recording.
    platform::AudioRunListener listener;
};

// Plays forever at second zero: it does not end by itself, and a counter that follows it shows
// 00:00:00 however long the recording was.
class StandInPlayback : public platform::AudioPlayback {
public:
    bool isPlaying() const override { return true; }
    double seconds() const override { return 0; }
    float averagePower() const override { return -30; }
};

// A desktop's sound as the test wants it: microphones or none, one that refuses to start.
class StandInAudio : public platform::AudioModule {
public:
    QStringList inputs{QStringLiteral("Test microphone")};
    bool refuse = false;
    // One log for each recording that started, oldest first. A refused start adds none, so the
    // size tells whether a click began a new recording or went on with the old one.
    std::vector<std::shared_ptr<TakeLog>> takes;
    // The newest take, handed to the caller of record() and not deleted here. Use it only while
    // the recorder still holds that take; for later checks use its log in takes.
    StandInTake *live = nullptr;
    int plays = 0;

    QStringList audioInputs() override { return inputs; }
    platform::AudioTake *record(const QString &path, platform::AudioRunListener listener, QString *why) override
    {
        // Refusing comes before the log and the take are made, so a refused start leaves no entry
        // in takes and no file.
        if (refuse) {
            *why = QStringLiteral("refused");
            return nullptr;
        }
        takes.push_back(std::make_shared<TakeLog>());
        // The path goes into the log before the next line constructs the take, which opens that
        // path at once.
        takes.back()->path = path;
        return live = new StandInTake(takes.back(), std::move(listener));
    }
    platform::AudioPlayback *play(const QString &, platform::AudioRunListener, QString *) override
    {
        ++plays;
        return new StandInPlayback;
    }
};

// Answers inside capture() itself, so the outcome has been delivered by the time the call returns.
// With answer left unset, done receives an empty optional.
class AttachmentAddMenuStandInCamera : public platform::CameraCapture {
public:
    bool present = true;
    std::optional<Captured> answer;
    int opened = 0;
    bool hasVideoInput() override { return present; }
    void capture(QWidget *, const Texts &, Done done) override
    {
        // Counted before answering, so an attempt that yields no picture is still seen as an
        // opened camera.
        ++opened;
        done(answer);
    }
};

// Counts documents and media apart, so a test can tell which of the two pickers a menu row
// reached. Both take their paths from the same queue of answers.
class CountingPicker : public platform::FilePicker {
public:
    int documents = 0;
    int media = 0;
    std::deque<QStringList> answers;
    void pickDocument(QWidget *, Picked done) override { ++documents, answer(std::move(done)); }
    void pickPhotosAndVideos(QWidget *, Picked done) override { ++media, answer(std::move(done)); }

private:
    void answer(Picked done)
    {
        // Each pick uses up one queued answer, first in first out. With none queued, done still
        // runs and gets an empty list.
        QStringList paths;
        if (!answers.empty()) {
            paths = answers.front();
            answers.pop_front();
        }
        done(paths);
    }
};

class AttachmentAddMenuUiTest : public FieldViewsFixture {
protected:
    void SetUp() override
    {
        // The base comes first because the lines below already use services.
        FieldViewsFixture::SetUp();
        // The app's temporary folder is the test's own.
        oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", services->root().toLocal8Bit());
        platform::AudioDevices::setShared(&audio);
        platform::CameraCapture::setShared(&camera);
        platform::FilePicker::setShared(&picker);
        // A fixed time makes the names of recordings predictable: 14:20:30 on 4 March 2026 appears
        // in them as 2026-03-04 and 14-20-30.
        services->clock().setNow(QDateTime(QDate(2026, 3, 4), QTime(14, 20, 30)));
        AttachmentField::Settings settings;
        settings.fieldId = QStringLiteral("attachment");
        settings.title = QStringLiteral("Files");
        field = place(std::make_shared<AttachmentField>(settings));
    }
    void TearDown() override
    {
        field.reset();
        platform::AudioDevices::setShared(nullptr);
        platform::CameraCapture::setShared(nullptr);
        platform::FilePicker::setShared(nullptr);
        FieldViewsFixture::TearDown();
        qputenv("TMPDIR", oldTmp);
    }

    // The add button, clicked; the menu that opens.
    AttachmentPopUp *openMenu()
    {
        // EXPECT and not ASSERT, since a fatal GoogleTest assertion can only be used in a function
        // returning void. A failure here shows up again as a null menu, which callers check.
        EXPECT_TRUE(UiDriver::click(rowOf<QWidget>(field.get())->findChild<QWidget *>(QStringLiteral("buttonAddAttachment"))));
        platform::AlertController *sheet = waitForAlert();
        return sheet ? qobject_cast<AttachmentPopUp *>(sheet->contentViewController()) : nullptr;
    }
    // Rows count from 0: camera, photos, voice, document. A failed ASSERT leaves only this helper,
    // not the test that called it, so callers check the result they expect afterwards.
    void choose(int row)
    {
        AttachmentPopUp *menu = openMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(UiDriver::click(menu->tableView()->cellForRow({0, row})));
        // Lets the queued work of the click run, such as closing the menu and opening what the row
        // stands for.
        QCoreApplication::processEvents();
    }
    // Returns null unless the alert on top carries the voice text, so a menu still open or an
    // error notice is not mistaken for the voice sheet. It looks at the message only and so also
    // accepts the sheet shown without a microphone.
    platform::AlertController *voiceSheet()
    {
        choose(2);
        platform::AlertController *sheet = waitForAlert();
        return sheet && sheet->message() == text("voiceRecord") ? sheet : nullptr;
    }
    // Null for a null sheet as well as for one whose content is not a recorder, so it can be
    // chained onto voiceSheet() without a check between.
    RecorderPopUp *recorderIn(platform::AlertController *sheet)
    {
        return sheet ? qobject_cast<RecorderPopUp *>(sheet->contentViewController()) : nullptr;
    }
    // Moves the test's clock, not real time, then runs the events so that widgets have caught up
    // before the next check.
    void tick(qint64 ms)
    {
        services->clock().advance(ms);
        QCoreApplication::processEvents();
    }
    QString tempDir() { return services->paths().tempDir(); }

    QByteArray oldTmp;
    StandInAudio audio;
    AttachmentAddMenuStandInCamera camera;
    CountingPicker picker;
    std::shared_ptr<AttachmentField> field;
};

// Checks the sheet itself first, then sends each row to its device. The order of rows matters
// beyond looks, because choose() picks them by number.
TEST_F(AttachmentAddMenuUiTest, TheMenuOffersFourSourcesInOrderEachOpeningItsOwnPicker)
{
    AttachmentPopUp *menu = openMenu();
    ASSERT_NE(menu, nullptr);
    platform::AlertController *sheet = platform::AlertController::topAlert(window.get());
    EXPECT_EQ(sheet->preferredStyle(), platform::AlertController::Style::ActionSheet);
    EXPECT_TRUE(sheet->alertTitle().isEmpty());
    EXPECT_TRUE(sheet->message().isEmpty());
    ASSERT_EQ(sheet->actions().size(), 1);
    EXPECT_EQ(sheet->actions().first()->title(), text("cancel"));
    QStringList names, glyphs;
    for (const DefaultDataHolder &row : menu->tableValue()) {
        // A missing name or glyph becomes an empty string, which keeps the lists as long as the
        // table and lets the check for empty glyphs catch it.
        names.append(row.name.value_or(QString()));
        glyphs.append(row.imageFontAwsome.value_or(QString()));
    }
    EXPECT_EQ(names, (QStringList{text("camera"), text("attachPhotos"), text("voiceRecord"), text("document")}));
    EXPECT_EQ(glyphs.size(), 4);
    EXPECT_FALSE(glyphs.contains(QString())) << "every row shows a glyph";
    // Closes this menu so that the loop below starts with no alert; choose() opens a new one each
    // time.
    ASSERT_TRUE(sheet->triggerAction(text("cancel")));
    QCoreApplication::processEvents();

    // The counts are running totals over the loop, not per row: the camera's 1 from row 0 stays 1
    // in the later rows, and media turns 1 at row 1 and stays so. Reordering the routes means
    // working the numbers out again.
    struct Route {
        int row;
        int camera, documents, media;
        bool voice;
    };
    for (const Route &r : {Route{0, 1, 0, 0, false}, Route{1, 1, 0, 1, false}, Route{2, 1, 0, 1, true},
                           Route{3, 1, 1, 1, false}}) {
        SCOPED_TRACE(r.row);
        choose(r.row);
        EXPECT_EQ(camera.opened, r.camera);
        EXPECT_EQ(picker.documents, r.documents);
        EXPECT_EQ(picker.media, r.media);
        platform::AlertController *top = platform::AlertController::topAlert(window.get());
        // The other three rows are expected to leave no recorder behind: camera and pickers answer
        // at once without a window of their own.
        EXPECT_EQ(top && recorderIn(top), r.voice) << "only the voice row opens the recorder, once the menu is gone";
        if (top)
            top->triggerAction(text("cancel"));
        QCoreApplication::processEvents();
        EXPECT_EQ(platform::AlertController::topAlert(window.get()), nullptr);
    }
}

// Takes one field through its failures in turn: no camera, a camera that fails, no microphone, one
// that refuses, and one that breaks off before and during a note. The last three share a single
// open recorder sheet, so their order matters.
TEST_F(AttachmentAddMenuUiTest, DevicesThatAreMissingOrFailSayWhyOrOpenNothing)
{
    // No camera at all: the menu closes and nothing opens.
    camera.present = false;
    choose(0);
    EXPECT_EQ(camera.opened, 0);
    EXPECT_EQ(platform::AlertController::topAlert(window.get()), nullptr);

    // A camera that will not open: the camera's text, with only "cancel" (no settings page).
    camera.present = true;
    // The camera counts as present here, so capture() runs and the failure arrives in its answer:
    // an empty image together with the text "busy".
    camera.answer = platform::CameraCapture::Captured{QImage(), QString(), QStringLiteral("busy")};
    choose(0);
    platform::AlertController *denied = waitForAlert();
    ASSERT_NE(denied, nullptr);
    EXPECT_EQ(denied->alertTitle(), AttachmentPermission::deniedTitle(AttachmentPermission::Kind::camera));
    // Compares with literal words too; the line above alone would also pass if both titles were
    // empty.
    EXPECT_TRUE(denied->alertTitle().startsWith(QStringLiteral("App does not have access to your camera.")));
    ASSERT_EQ(denied->actions().size(), 1);
    EXPECT_TRUE(denied->triggerAction(text("cancel")));
    QCoreApplication::processEvents();
    EXPECT_TRUE(field->collectionViewContentArray.isEmpty());

    // No microphone: the voice sheet says why and offers only "cancel".
    audio.inputs.clear();
    // The sheet is still recognised by its voice message although it holds no recorder, which is
    // why the next two checks are separate.
    platform::AlertController *sheet = voiceSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(recorderIn(sheet), nullptr);
    EXPECT_TRUE(UiDriver::visibleTexts(sheet->view()).contains(text("noMicrophone")));
    ASSERT_EQ(sheet->actions().size(), 1);
    EXPECT_EQ(sheet->actions().first()->title(), text("cancel"));
    sheet->triggerAction(text("cancel"));
    QCoreApplication::processEvents();

    // A microphone that refuses to start: the panel stays ready and the voice text shows.
    audio.inputs = {QStringLiteral("Broken microphone")};
    audio.refuse = true;
    sheet = voiceSheet();
    RecorderPopUp *recorder = recorderIn(sheet);
    ASSERT_NE(recorder, nullptr);
    ASSERT_TRUE(UiDriver::click(recorder->fieldView()->buttonRecord));
    denied = waitForAlert();
    ASSERT_NE(denied, nullptr);
    EXPECT_EQ(denied->alertTitle(), AttachmentPermission::deniedTitle(AttachmentPermission::Kind::audio));
    // After a refused start the recorder has to look as if the button had never been pressed:
    // ready, record glyph, no stop button, nothing to add.
    EXPECT_EQ(recorder->state(), AudioRecorder::State::Ready);
    EXPECT_EQ(AudioRecorder::glyphOf(recorder->fieldView()->buttonRecord), QStringLiteral("record"));
    EXPECT_FALSE(recorder->fieldView()->buttonStop->isVisible());
    EXPECT_FALSE(sheet->action(text("add"))->isEnabled());
    EXPECT_TRUE(QDir(tempDir()).entryList({QStringLiteral("*.wav")}, QDir::Files).isEmpty());

    // One that fails before it heard anything: the same, and its empty file goes.
    denied->triggerAction(text("cancel"));
    QCoreApplication::processEvents();
    audio.refuse = false;
    ASSERT_TRUE(UiDriver::click(recorder->fieldView()->buttonRecord));
    // The refused attempt left no log, so this is the first entry and live points to its take.
    ASSERT_EQ(audio.takes.size(), 1u);
    // The log still says 0 seconds although the file holds four bytes. The later failure differs
    // by its 12 seconds, and that decides whether the file is expected to go or stay.
    audio.live->listener.failed(QStringLiteral("unplugged"));
    // The recorder sheet is itself an alert and already on top, so the wait is for something other
    // than the sheet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return platform::AlertController::topAlert(window.get()) != sheet; }, 3000));
    denied = platform::AlertController::topAlert(window.get());
    EXPECT_EQ(denied->alertTitle(), AttachmentPermission::deniedTitle(AttachmentPermission::Kind::audio));
    EXPECT_EQ(recorder->state(), AudioRecorder::State::Ready);
    EXPECT_FALSE(QFileInfo::exists(audio.takes.front()->path)) << "nothing was recorded";

    // One that fails in the middle of a note: the file it closed is kept, to be heard,
    // deleted or added.
    denied->triggerAction(text("cancel"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(UiDriver::click(recorder->fieldView()->buttonRecord));
    ASSERT_EQ(audio.takes.size(), 2u);
    // Set before failed() is called, so the recorder finds 12 seconds of sound when it handles the
    // failure.
    audio.takes.back()->seconds = 12;
    audio.live->listener.failed(QStringLiteral("unplugged"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return platform::AlertController::topAlert(window.get()) != sheet; }, 3000));
    platform::AlertController *notice = platform::AlertController::topAlert(window.get());
    ASSERT_NE(notice, nullptr);
    // An interrupted note gets a notice of its own, not the denied text used when nothing was
    // recorded.
    EXPECT_EQ(notice->message(), text("recordingInterrupted"));
    ASSERT_TRUE(notice->triggerAction(text("ok")));
    QCoreApplication::processEvents();
    const QString kept = audio.takes.back()->path;
    EXPECT_TRUE(QFileInfo::exists(kept)) << "what was recorded before the failure stays";
    EXPECT_EQ(recorder->state(), AudioRecorder::State::Stopped);
    EXPECT_TRUE(recorder->fieldView()->buttonPlay->isVisible());
    EXPECT_TRUE(recorder->fieldView()->buttonDelete->isVisible());
    EXPECT_FALSE(recorder->fieldView()->buttonStop->isVisible());
    ASSERT_TRUE(sheet->action(text("add"))->isEnabled());
    // Playback is left running on purpose: adding has to work from the Playing state as well,
    // without a stop first.
    ASSERT_TRUE(UiDriver::click(recorder->fieldView()->buttonPlay));
    EXPECT_EQ(recorder->state(), AudioRecorder::State::Playing);
    ASSERT_TRUE(sheet->triggerAction(text("add")));
    // The prompt for a name; "ok" takes the offered one unchanged.
    platform::AlertController *prompt = waitForAlert();
    ASSERT_TRUE(prompt && prompt->triggerAction(text("ok")));
    QCoreApplication::processEvents();
    ASSERT_EQ(field->collectionViewContentArray.size(), 1);
    EXPECT_EQ(field->collectionViewContentArray.first().objectType, QStringLiteral("audio"));
}

// Two failed stops in one sheet, the first with bytes in the file and the second with none. They
// must lead to different messages and different recorder states.
TEST_F(AttachmentAddMenuUiTest, AStopThatCannotFinishTheFileKeepsWhatWasWrittenAndSaysSo)
{
    platform::AlertController *sheet = voiceSheet();
    RecorderPopUp *recorder = recorderIn(sheet);
    ASSERT_NE(recorder, nullptr);
    // Records, makes the stop fail and returns the notice that appears above the sheet. Any step
    // that fails gives null, which the caller asserts on, since a lambda returning a value cannot
    // use ASSERT itself.
    const auto stopUnfinished = [&](bool empty) -> platform::AlertController * {
        if (!UiDriver::click(recorder->fieldView()->buttonRecord) || audio.takes.empty())
            return nullptr;
        // Thirty seconds in both runs, so the elapsed time cannot explain the different outcomes;
        // the size of the file is what differs.
        audio.takes.back()->seconds = 30;
        audio.takes.back()->stopFails = true;
        // Emptied before the stop is clicked, so the recorder already finds zero bytes when it
        // handles the failed stop.
        if (empty)
            QFile(audio.takes.back()->path).resize(0);
        if (!UiDriver::click(recorder->fieldView()->buttonStop))
            return nullptr;
        (void)QTest::qWaitFor([&] { return platform::AlertController::topAlert(window.get()) != sheet; }, 3000);
        platform::AlertController *notice = platform::AlertController::topAlert(window.get());
        // The result of the wait is dropped because this comparison covers it: after a timeout the
        // sheet is still on top and null is returned.
        return notice != sheet ? notice : nullptr;
    };

    // Thirty seconds reached the file before the disk filled: they are kept, to be heard or
    // added, and the message names the file, not the microphone.
    platform::AlertController *notice = stopUnfinished(false);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->message(), text("recordingNotFinished"));
    EXPECT_NE(notice->alertTitle(), AttachmentPermission::deniedTitle(AttachmentPermission::Kind::audio));
    ASSERT_TRUE(notice->triggerAction(text("ok")));
    QCoreApplication::processEvents();
    const QString kept = audio.takes.back()->path;
    EXPECT_TRUE(QFileInfo::exists(kept)) << "the take stays";
    EXPECT_EQ(recorder->state(), AudioRecorder::State::Stopped);
    EXPECT_TRUE(sheet->action(text("add"))->isEnabled());

    // Delete it and try again; this time nothing reached the file: it goes, the recorder is
    // ready again, and it still says what happened.
    ASSERT_TRUE(UiDriver::click(recorder->fieldView()->buttonDelete));
    platform::AlertController *question = waitForAlert();
    // The recording has to be deleted first, since the record button is off while a stopped one is
    // waiting.
    ASSERT_TRUE(question && question->triggerAction(text("delete")));
    QCoreApplication::processEvents();
    notice = stopUnfinished(true);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->message(), text("recordingNotWritten"));
    ASSERT_TRUE(notice->triggerAction(text("ok")));
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFileInfo::exists(audio.takes.back()->path));
    EXPECT_EQ(recorder->state(), AudioRecorder::State::Ready);
    EXPECT_FALSE(sheet->action(text("add"))->isEnabled());
}

// Follows files through three ways of going: the sweep at start, the remove button of a cell, and
// the destruction of a field. Each part also has a file that must survive.
TEST_F(AttachmentAddMenuUiTest, ARecordingsFileGoesWithItsItemAndWhatEarlierRunsLeftGoesAtStart)
{
    // Written two days ago, or now (by another copy of the app still running).
    const auto write = [](const QString &path, bool old = false) {
        // The flush comes before the time is set; bytes still buffered would otherwise be written
        // on closing and make the file look new again.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("RIFF") != 4 || !file.flush())
            return false;
        // Uses the real clock and not the test's, because file times are real. Two days back is
        // well past the one day that the sweep spares.
        return !old || file.setFileTime(QDateTime::currentDateTimeUtc().addDays(-2), QFileDevice::FileModificationTime);
    };
    const QDir temp(tempDir());
    // What an earlier run left: its recordings and edited photos go, nothing else does, and
    // nothing written within the day.
    for (const char *name : {"2026-03-01_PM_10-00-00_App.wav", "visit.wav", "edited-77-3.png", "notes.txt"})
        ASSERT_TRUE(write(temp.filePath(QString::fromLatin1(name)), true)) << name;
    ASSERT_TRUE(write(temp.filePath(QStringLiteral("running.wav")), false));
    AttachmentField::sweepLeftFiles();
    // The whole folder is compared, so a stray file would fail too. notes.txt stays because of its
    // kind despite its age, running.wav because of its age despite its kind. The list comes sorted
    // by name.
    EXPECT_EQ(temp.entryList(QDir::Files), (QStringList{QStringLiteral("notes.txt"), QStringLiteral("running.wav")}));
    ASSERT_TRUE(QFile::remove(temp.filePath(QStringLiteral("running.wav"))));

    // A recording named visit, removed with its cell's button: its file goes, and the name
    // is free for the next one.
    for (int round = 0; round < 2; ++round) {
        // The sources differ, take-0 and take-1, while both are added as "visit". If round 0 left
        // visit.wav behind, round 1 would find the name taken and the path check would fail.
        const QString recorded = temp.filePath(QStringLiteral("take-%1.wav").arg(round));
        ASSERT_TRUE(write(recorded));
        field->addAudio(QUrl::fromLocalFile(recorded), QStringLiteral("visit"), false, std::nullopt);
        ASSERT_EQ(field->collectionViewContentArray.size(), 1);
        EXPECT_EQ(field->collectionViewContentArray.first().objectAny->toUrl().toLocalFile(),
                  temp.filePath(QStringLiteral("visit.wav")))
            << "round " << round << ": the name is not taken";
        auto *row = rowOf<AttachmentFieldWidget>(field.get());
        ASSERT_TRUE(row && !row->cells().isEmpty());
        // Goes through the cell's button and not removeAttachment(), so the widget's part of the
        // removal is covered too.
        ASSERT_TRUE(UiDriver::click(row->cells().first()->removeButton()));
        QCoreApplication::processEvents();
        EXPECT_TRUE(field->collectionViewContentArray.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(temp.filePath(QStringLiteral("visit.wav")))) << "round " << round;
    }

    // One that went up goes with its field; one that did not stays for the next try.
    {
        // A field of its own in an inner block: the closing brace destroys it, and the two checks
        // after the block look at what that did to its files.
        AttachmentField::Settings settings;
        settings.fieldId = QStringLiteral("comment");
        AttachmentField comment(settings);
        ASSERT_TRUE(write(temp.filePath(QStringLiteral("a.wav"))));
        ASSERT_TRUE(write(temp.filePath(QStringLiteral("b.wav"))));
        comment.addAudio(QUrl::fromLocalFile(temp.filePath(QStringLiteral("a.wav"))), QStringLiteral("sent"), false, std::nullopt);
        comment.addAudio(QUrl::fromLocalFile(temp.filePath(QStringLiteral("b.wav"))), QStringLiteral("unsent"), false, std::nullopt);
        // Index 1 is "unsent", the second one added. Having a tempId is what marks it as not yet
        // sent and keeps its file; item 0 has none set here and its file is expected to go.
        comment.collectionViewContentArray[1].tempId = QStringLiteral("temp-1");
    }
    EXPECT_FALSE(QFileInfo::exists(temp.filePath(QStringLiteral("sent.wav"))));
    EXPECT_TRUE(QFileInfo::exists(temp.filePath(QStringLiteral("unsent.wav"))));
    // A document the user picked is the user's: removing it leaves the file alone.
    ASSERT_TRUE(write(temp.filePath(QStringLiteral("report.pdf"))));
    field->addDocument(QUrl::fromLocalFile(temp.filePath(QStringLiteral("report.pdf"))), QString(), false, QString());
    // Index 0 is the document, because both rounds above left the field empty.
    field->removeAttachment(0);
    EXPECT_TRUE(QFileInfo::exists(temp.filePath(QStringLiteral("report.pdf"))));
}

TEST_F(AttachmentAddMenuUiTest, OnATabletTheMenuIsAPopoverAtTheWindowsCentre)
{
    platform::Device::setIdiomOverride(platform::Device::Idiom::Tablet);
    // The size is set and the events run before the menu opens, so the popover is placed in a
    // window that already has its final size.
    window->resize(1024, 768);
    QCoreApplication::processEvents();
    ASSERT_NE(openMenu(), nullptr);
    platform::AlertController *sheet = platform::AlertController::topAlert(window.get());
    EXPECT_TRUE(sheet->isPopover());
    // The card's centre is mapped into the view's coordinates so that both points share one
    // origin. QRect::center() rounds down, 511 for a width of 1024, so a small difference is no
    // error and 2 pixels are allowed.
    const QPoint centre = sheet->card()->mapTo(sheet->view(), sheet->card()->rect().center());
    const QPoint windowCentre = sheet->view()->rect().center();
    EXPECT_LE(std::abs(centre.x() - windowCentre.x()), 2);
    EXPECT_LE(std::abs(centre.y() - windowCentre.y()), 2);
}

// One sheet from start to end: record, pause, resume, stop, play, delete, then record again and
// add. Later steps rely on the state left by earlier ones, so a step cannot be moved on its own.
TEST_F(AttachmentAddMenuUiTest, AVoiceNoteIsRecordedPausedPlayedDeletedAndAddedUnderItsName)
{
    // A file of the app's data the old sweep of "m4a" files would have taken.
    QFile notes(QDir(services->paths().documentsDir()).filePath(QStringLiteral("notes.m4a")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();

    platform::AlertController *sheet = voiceSheet();
    RecorderPopUp *recorder = recorderIn(sheet);
    ASSERT_NE(recorder, nullptr);
    AudioRecorder *panel = recorder->fieldView();
    // Fetched once and asked again after each step: it is to be enabled exactly while a finished
    // recording exists.
    platform::AlertAction *add = sheet->action(text("add"));
    ASSERT_NE(add, nullptr);
    EXPECT_FALSE(add->isEnabled());

    ASSERT_TRUE(UiDriver::click(panel->buttonRecord));
    ASSERT_EQ(audio.takes.size(), 1u);
    // A copy of the shared pointer, so this first log stays at hand after the second recording
    // joins the list.
    const std::shared_ptr<TakeLog> take = audio.takes.front();
    const QFileInfo file(take->path);
    EXPECT_EQ(file.absolutePath(), QDir(tempDir()).absolutePath());
    // The name is checked from both ends, because the day period between date and time depends on
    // the language. Only the date, the time and the application's name are fixed here.
    EXPECT_TRUE(file.fileName().startsWith(QStringLiteral("2026-03-04_"))) << file.fileName().toStdString();
    EXPECT_TRUE(file.fileName().endsWith(QStringLiteral("_14-20-30_") +
                                         QGuiApplication::applicationDisplayName().replace(QLatin1Char(' '), QLatin1Char('-')) +
                                         QStringLiteral(".wav")))
        << file.fileName().toStdString();
    EXPECT_EQ(recorder->state(), AudioRecorder::State::Recording);

    // The counter follows the recording every tenth of a second.
    struct Count {
        // 75 seconds are 1 minute 15, and 3725 are 1 hour, 2 minutes and 5 seconds, so the pair
        // covers the carry into minutes and into hours.
        double seconds;
        const char *shown;
    };
    for (const Count &c : {Count{75, "00:01:15"}, Count{3725, "01:02:05"}}) {
        take->seconds = c.seconds;
        tick(100);
        EXPECT_EQ(panel->labelCounter->text(), QString::fromLatin1(c.shown));
    }

    // Pause and resume go on in the one file.
    ASSERT_TRUE(UiDriver::click(panel->buttonRecord));
    // The record button serves both ways: it pauses a running recording and resumes a paused one.
    // The size of takes shows afterwards that no second recording was begun.
    EXPECT_EQ(take->pauses, 1);
    EXPECT_EQ(recorder->state(), AudioRecorder::State::RecordingPaused);
    // 3800 seconds would read 01:03:20. The time moves on while paused and half a second passes,
    // so an unchanged 01:02:05 shows that the counter really stopped following.
    take->seconds = 3800;
    tick(500);
    EXPECT_EQ(panel->labelCounter->text(), QStringLiteral("01:02:05")) << "a paused counter stands still";
    ASSERT_TRUE(UiDriver::click(panel->buttonRecord));
    EXPECT_EQ(take->resumes, 1);
    EXPECT_EQ(audio.takes.size(), 1u);
    EXPECT_FALSE(add->isEnabled());

    ASSERT_TRUE(UiDriver::click(panel->buttonStop));
    EXPECT_TRUE(take->stopped);
    EXPECT_TRUE(add->isEnabled());
    // Recording again is possible only after the finished one has been deleted, as checked further
    // down.
    EXPECT_FALSE(panel->buttonRecord->isEnabled());

    // Each play starts a playback of its own, from the start.
    ASSERT_TRUE(UiDriver::click(panel->buttonPlay));
    EXPECT_EQ(recorder->state(), AudioRecorder::State::Playing);
    // While playing, the same button stops. Three clicks are play, stop and play, which makes the
    // two playbacks counted below.
    ASSERT_TRUE(UiDriver::click(panel->buttonPlay));
    EXPECT_EQ(recorder->state(), AudioRecorder::State::NotPlaying);
    ASSERT_TRUE(UiDriver::click(panel->buttonPlay));
    EXPECT_EQ(audio.plays, 2);
    tick(100);
    // The playback reports zero seconds and the recording 3800, so this shows that the counter has
    // moved over to the playback.
    EXPECT_EQ(panel->labelCounter->text(), QStringLiteral("00:00:00"));

    // Delete asks; "cancel" keeps the file, "delete" removes it and only it.
    ASSERT_TRUE(UiDriver::click(panel->buttonDelete));
    platform::AlertController *question = waitForAlert();
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->alertTitle().isEmpty());
    EXPECT_EQ(question->message(), text("deleteRecorder"));
    EXPECT_EQ(recorder->state(), AudioRecorder::State::NotPlaying) << "a playback stops before the question";
    ASSERT_TRUE(question->triggerAction(text("cancel")));
    QCoreApplication::processEvents();
    EXPECT_TRUE(file.exists());
    EXPECT_TRUE(add->isEnabled());
    ASSERT_TRUE(UiDriver::click(panel->buttonDelete));
    question = waitForAlert();
    ASSERT_TRUE(question && question->triggerAction(text("delete")));
    QCoreApplication::processEvents();
    // Asked afresh by path: the QFileInfo object above may answer from its cache, filled while the
    // file still existed.
    EXPECT_FALSE(QFileInfo::exists(take->path));
    EXPECT_FALSE(add->isEnabled());
    EXPECT_EQ(panel->labelCounter->text(), QStringLiteral("00:00:00"));
    EXPECT_TRUE(panel->buttonRecord->isEnabled());
    EXPECT_TRUE(QFileInfo::exists(notes.fileName()));
    // The question is gone but the sheet stays, ready for the second recording.
    EXPECT_EQ(platform::AlertController::topAlert(window.get()), sheet);

    // A second recording, added: the prompt offers its name without ".wav".
    ASSERT_TRUE(UiDriver::click(panel->buttonRecord));
    ASSERT_EQ(audio.takes.size(), 2u);
    ASSERT_TRUE(UiDriver::click(panel->buttonStop));
    // Kept before adding, because the file is then renamed and the offered name is compared with
    // this path.
    const QString second = audio.takes.back()->path;
    ASSERT_TRUE(sheet->triggerAction(add));
    QCoreApplication::processEvents();
    platform::AlertController *prompt = waitForAlert();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->alertTitle(), text("nameFieldRequired"));
    ASSERT_EQ(prompt->textFields().size(), 1);
    QLineEdit *name = prompt->textFields().first();
    EXPECT_EQ(name->text(), QFileInfo(second).completeBaseName());
    EXPECT_EQ(prompt->actions().size(), 1);
    // The field already holds the offered name, so it is emptied first to leave exactly "visit".
    name->clear();
    ASSERT_TRUE(UiDriver::type(name, QStringLiteral("visit")));
    ASSERT_TRUE(prompt->triggerAction(text("ok")));
    QCoreApplication::processEvents();
    ASSERT_EQ(field->collectionViewContentArray.size(), 1);
    // A reference into the field's list, good only as long as nothing is added or removed.
    const CreateAttachmentObject &item = field->collectionViewContentArray.first();
    EXPECT_EQ(item.objectType, QStringLiteral("audio"));
    // The typed name without a suffix becomes visit.wav in the same folder. No other file holds
    // that name here, so no number is added.
    const QString kept = QDir(tempDir()).filePath(QStringLiteral("visit.wav"));
    EXPECT_EQ(item.objectAny->toUrl().toString().toStdString(), QUrl::fromLocalFile(kept).toString().toStdString());
    EXPECT_TRUE(QFileInfo::exists(kept)) << "the added recording is kept";
    // Recording, playing and deleting are not to be reported; the one report belongs to the add.
    EXPECT_EQ(reports.size(), 1);
}

// The prompt offers the name the recording was made under: taken as offered or typed again,
// that file is the recording itself and keeps its name; only a name another recording holds
// goes as "name (2)".
TEST_F(AttachmentAddMenuUiTest, AVoiceNoteAddedUnderTheOfferedNameKeepsItAndOnlyATakenNameGoesAsASecond)
{
    enum class Typed { AsOffered, OfferedRetyped, TakenByAnother };
    const struct {
        const char *what;
        Typed typed;
    } rows[] = {
        {"the offered name as it stands", Typed::AsOffered},
        {"the offered name typed again", Typed::OfferedRetyped},
        {"a name another recording holds", Typed::TakenByAnother},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        // The list is emptied directly, so the signal has to be sent by hand for the row to drop
        // the last round's cell. Otherwise the check for a single cell below could count an old
        // one.
        field->collectionViewContentArray.clear();
        emit field->presentationChanged();
        const QString other = QDir(tempDir()).filePath(QStringLiteral("visit.wav"));
        QFile::remove(other);
        if (row.typed == Typed::TakenByAnother) {
            // Held on disk before the recording starts; the QFile closes with this block, so the
            // other recording is complete when the name is chosen.
            QFile held(other);
            ASSERT_TRUE(held.open(QIODevice::WriteOnly));
            held.write("RIFF");
        }
        platform::AlertController *sheet = voiceSheet();
        RecorderPopUp *recorder = recorderIn(sheet);
        ASSERT_NE(recorder, nullptr);
        ASSERT_TRUE(UiDriver::click(recorder->fieldView()->buttonRecord));
        ASSERT_TRUE(UiDriver::click(recorder->fieldView()->buttonStop));
        // Taken before adding, while it still is the path the recorder chose.
        const QString recorded = audio.takes.back()->path;
        ASSERT_TRUE(sheet->triggerAction(text("add")));
        QCoreApplication::processEvents();
        platform::AlertController *prompt = waitForAlert();
        ASSERT_TRUE(prompt && prompt->textFields().size() == 1);
        QLineEdit *name = prompt->textFields().first();
        const QString offered = name->text();
        ASSERT_EQ(offered, QFileInfo(recorded).completeBaseName());
        // Retyping leaves the same text but goes through editing, so a change in the field must
        // not by itself count as a new name.
        if (row.typed != Typed::AsOffered) {
            name->clear();
            ASSERT_TRUE(UiDriver::type(name, row.typed == Typed::TakenByAnother ? QStringLiteral("visit") : offered));
        }
        ASSERT_TRUE(prompt->triggerAction(text("ok")));
        QCoreApplication::processEvents();

        // With visit.wav already there, "visit" turns into "visit (2).wav". In the other two rows
        // the only file of that name is the recording itself, so it keeps its name.
        const QString expected = row.typed == Typed::TakenByAnother ? QStringLiteral("visit (2).wav")
                                                                     : QFileInfo(recorded).fileName();
        ASSERT_EQ(field->collectionViewContentArray.size(), 1);
        const QString sent = field->collectionViewContentArray.first().objectAny->toUrl().toLocalFile();
        EXPECT_EQ(QFileInfo(sent).fileName(), expected) << "what goes up";
        EXPECT_TRUE(QFileInfo::exists(sent));
        auto *shown = rowOf<AttachmentFieldWidget>(field.get());
        ASSERT_TRUE(shown && shown->cells().size() == 1);
        // The cell is checked apart from the stored path, since the file could be right while the
        // user is shown another name.
        EXPECT_EQ(shown->cells().first()->accessibleName(), expected) << "what the cell shows";
        if (row.typed == Typed::TakenByAnother)
            EXPECT_TRUE(QFileInfo::exists(other)) << "the other recording is left as it was";
        else
            EXPECT_FALSE(QFileInfo::exists(QDir(tempDir()).filePath(QFileInfo(recorded).completeBaseName() + QStringLiteral(" (2).wav"))));
        // The next round opens the menu and waits for an alert, so one still closing could be
        // taken for the new one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return platform::AlertController::topAlert(window.get()) == nullptr; }, 3000));
    }
}

// Cancelling after a finished recording removes its file, but the cleanup must go by that one path
// and not by the folder or the suffix.
TEST_F(AttachmentAddMenuUiTest, ClosingTheSheetWithoutAddTakesOnlyItsOwnRecordingAway)
{
    platform::AlertController *sheet = voiceSheet();
    RecorderPopUp *recorder = recorderIn(sheet);
    ASSERT_NE(recorder, nullptr);
    ASSERT_TRUE(UiDriver::click(recorder->fieldView()->buttonRecord));
    ASSERT_TRUE(UiDriver::click(recorder->fieldView()->buttonStop));
    const QString path = audio.takes.front()->path;
    // Checked first, so that the file's absence later means it was removed and not that it never
    // existed.
    ASSERT_TRUE(QFileInfo::exists(path));
    const QString other = QDir(tempDir()).filePath(QStringLiteral("kept.wav"));
    // The temporary QFile creates an empty file and closes at the end of the statement. It is a
    // .wav in the same folder, which a cleanup by pattern would take.
    QFile(other).open(QIODevice::WriteOnly);
    ASSERT_TRUE(sheet->triggerAction(text("cancel")));
    // Polled for up to three seconds, since the file may go only after the sheet has finished
    // closing.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(path); }, 3000));
    EXPECT_TRUE(QFileInfo::exists(other));
    EXPECT_TRUE(field->collectionViewContentArray.isEmpty());
}

// Both ways of dismissing go through the same three cases: nothing recorded, a recording in
// progress, and one stopped but not added.
TEST_F(AttachmentAddMenuUiTest, ATapBesideTheSheetOrEscapeAsksBeforeARecordingGoes)
{
    struct Dismissal {
        const char *how;
        bool escape;
    };
    for (const Dismissal d : {Dismissal{"a tap beside the sheet", false}, Dismissal{"Escape", true}}) {
        SCOPED_TRACE(d.how);
        // Starts the logs afresh, so that front() and the size of 1 below refer to this round's
        // recording.
        audio.takes.clear();
        // The tap lands halfway across and 8 pixels below the top edge, a spot meant to lie
        // outside the sheet's card.
        const auto dismiss = [&d](platform::AlertController *sheet) {
            if (d.escape)
                QTest::keyClick(sheet->view(), Qt::Key_Escape);
            else
                UiDriver::click(sheet->view(), QPoint(sheet->view()->width() / 2, 8));
            QCoreApplication::processEvents();
        };

        // Nothing recorded: the sheet closes at once, as it always has.
        platform::AlertController *sheet = voiceSheet();
        ASSERT_NE(recorderIn(sheet), nullptr);
        dismiss(sheet);
        ASSERT_TRUE(QTest::qWaitFor([&] { return platform::AlertController::topAlert(window.get()) == nullptr; }, 3000));

        // While recording: the recording pauses and the user is asked; "keep" keeps it all.
        sheet = voiceSheet();
        RecorderPopUp *recorder = recorderIn(sheet);
        ASSERT_NE(recorder, nullptr);
        ASSERT_TRUE(UiDriver::click(recorder->fieldView()->buttonRecord));
        ASSERT_EQ(audio.takes.size(), 1u);
        const QString path = audio.takes.front()->path;
        dismiss(sheet);
        // Read without waiting: the question must already be up once the dismissal's events have
        // run.
        platform::AlertController *question = platform::AlertController::topAlert(window.get());
        ASSERT_TRUE(question && question != sheet) << "asked first";
        EXPECT_EQ(question->message(), text("discardRecording"));
        EXPECT_EQ(recorder->state(), AudioRecorder::State::RecordingPaused);
        EXPECT_EQ(audio.takes.front()->pauses, 1);
        ASSERT_TRUE(question->triggerAction(text("keep")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return platform::AlertController::topAlert(window.get()) == sheet; }, 3000));
        EXPECT_TRUE(QFileInfo::exists(path));
        // After "keep" the recorder is still paused, so this click resumes. One resume in the
        // first log shows that the old recording continued.
        ASSERT_TRUE(UiDriver::click(recorder->fieldView()->buttonRecord));
        EXPECT_EQ(audio.takes.front()->resumes, 1) << "the same recording goes on";

        // Stopped, not yet added: asked again; "discard" closes the sheet and the file goes.
        ASSERT_TRUE(UiDriver::click(recorder->fieldView()->buttonStop));
        dismiss(sheet);
        question = platform::AlertController::topAlert(window.get());
        ASSERT_TRUE(question && question != sheet);
        // The file must outlive the question itself; only the answer "discard" may remove it.
        EXPECT_TRUE(QFileInfo::exists(path));
        ASSERT_TRUE(question->triggerAction(text("discard")));
        // No alert at all may be left: "discard" closes both the question and the sheet beneath
        // it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return platform::AlertController::topAlert(window.get()) == nullptr; }, 3000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(path); }, 3000));
        EXPECT_TRUE(field->collectionViewContentArray.isEmpty());
    }
}

// Needs no fixture, since both functions are static and work on their arguments and the default
// locale.
TEST(RecorderPopUp, TheRecordingsNameTakesTheTimeAndTheAppsNameWithDashesForBlanks)
{
    // The default locale holds for the whole process, so it is kept here and put back before the
    // next checks; otherwise later tests would run in German.
    const QLocale before;
    QLocale::setDefault(QLocale::c());
    // The hour stays in 24-hour form beside the day period: 15:04:05 gives "pm_15-04-05". Both
    // blanks in the application's name become dashes.
    EXPECT_EQ(RecorderPopUp::recordingFileName(QDateTime(QDate(2026, 1, 2), QTime(15, 4, 5)), QStringLiteral("Service Desk App")),
              QStringLiteral("2026-01-02_pm_15-04-05_Service-Desk-App.wav"));
    // The day period is the user's language's.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    // Only the date is compared, because the German text for the day period comes from Qt's locale
    // data.
    EXPECT_TRUE(RecorderPopUp::recordingFileName(QDateTime(QDate(2026, 1, 2), QTime(9, 0, 0)), QStringLiteral("K"))
                    .startsWith(QStringLiteral("2026-01-02_")));
    QLocale::setDefault(before);
    struct Case {
        const char *url, *name;
    };
    // The name ends at the first dot, not the last: "take.mp3.wav" gives "take" and "a.wav.b"
    // gives "a". A name without a dot, such as "voice", stays whole.
    for (const Case &c : {Case{"file:///tmp/2026_a.wav", "2026_a"}, Case{"file:///tmp/take.mp3.wav", "take"},
                          Case{"file:///tmp/voice", "voice"}, Case{"file:///tmp/a.wav.b", "a"}})
        EXPECT_EQ(AttachmentField::recordingNameOf(QUrl(QString::fromLatin1(c.url))), QString::fromLatin1(c.name)) << c.url;
}

} // namespace
