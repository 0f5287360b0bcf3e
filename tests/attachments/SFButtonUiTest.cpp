// The speech button on a stand-in microphone: its looks, its modes and the reports that need
// no real sound.
#include "SFButtonHost.h"

#include "attachments/SFButton.h"
#include "platform/core/AudioDevices.h"
#include "platform/core/AudioModule.h"
#include "platform/core/DisplayLink.h"
#include "platform/core/SpeechEngines.h"
#include "platform/core/SpeechModule.h"
#include "platform/ui/ViewLayer.h"
#include "support/FieldViewsFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <semaphore>

namespace {

// A microphone that "hears" a steady voice into a file, or none at all.
class StandInSound : public platform::AudioModule {
public:
    QStringList inputs{QStringLiteral("Test microphone")};
    int tones = 0;
    QStringList recorded;
    // When set, a start tone plays until the test ends it.
    bool holdTones = false;
    platform::AudioRunListener toneListener;

    class Tone : public platform::AudioPlayback {
    public:
        bool isPlaying() const override { return true; }
        double seconds() const override { return 0; }
        float averagePower() const override { return -160; }
    };

    class Take : public platform::AudioTake {
    public:
        explicit Take(const QString &path)
        {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write("RIFF");
        }
        bool isRecording() const override { return recording; }
        void pause() override {}
        void resume() override {}
        bool stop() override { return !(recording = false); }
        double seconds() const override { return 1; }
        float averagePower() const override { return -6; }
        bool recording = true;
    };

    // Whether each recording's file was already on disk when the recorder was handed its name.
    QList<bool> namesTaken;

    QStringList audioInputs() override { return inputs; }
    platform::AudioTake *record(const QString &path, platform::AudioRunListener, QString *) override
    {
        namesTaken.append(QFileInfo::exists(path));
        recorded.append(path);
        return new Take(path);
    }
    platform::AudioPlayback *play(const QString &, platform::AudioRunListener, QString *why) override
    {
        *why = QStringLiteral("no speakers");
        return nullptr;
    }
    platform::AudioPlayback *playTone(const QUrl &, platform::AudioRunListener listener, QString *why) override
    {
        ++tones;
        if (holdTones) {
            toneListener = std::move(listener);
            return new Tone;
        }
        *why = QStringLiteral("no speakers");
        return nullptr;
    }
};

// A recogniser that answers each recording with its file's name, one answer per release.
class HeldSpeech : public platform::SpeechModule {
public:
    std::counting_semaphore<8> answer{0};

    class Decoder : public platform::SpeechDecoder {
    public:
        explicit Decoder(HeldSpeech *owner) : owner_(owner) {}
        bool transcribe(const QString &path, const QStringList &, QString *transcript, QString *) override
        {
            owner_->answer.acquire();
            *transcript = QFileInfo(path).fileName();
            return true;
        }

    private:
        HeldSpeech *owner_;
    };

    bool hasModel(const QLocale &) override { return true; }
    platform::SpeechDecoder *decoder(const QLocale &, QString *) override { return new Decoder(this); }
};

class SFButtonUiTest : public FieldViewsFixture, protected SFButtonHost {
protected:
    void SetUp() override
    {
        FieldViewsFixture::SetUp();
        platform::AudioDevices::setShared(&sound);
        buildButtonHost();
        // A white ground, so that the button's own colour is what a grab of it reads.
        host->setAutoFillBackground(true);
        QPalette palette = host->palette();
        palette.setColor(QPalette::Window, Qt::white);
        host->setPalette(palette);
        waveform->setMinimumHeight(60);
        button->resultHandler = [this](const QUrl &url, const std::optional<platform::SpeechRecognitionResult> &result) {
            results.append({url, result});
        };
        showButtonHost();
    }
    void TearDown() override
    {
        host.reset();
        platform::AudioDevices::setShared(nullptr);
        FieldViewsFixture::TearDown();
    }

    // What the user sees of the button's ground: a point inside its corner.
    QColor groundSeen() const
    {
        const QImage picture = host->grab().toImage();
        return picture.pixelColor(button->geometry().topLeft() + QPoint(4, 4));
    }
    static bool near(const QColor &a, const QColor &b)
    {
        return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2;
    }
    struct Result {
        QUrl url;
        std::optional<platform::SpeechRecognitionResult> result;
    };
    StandInSound sound;
    QList<Result> results;
};

TEST_F(SFButtonUiTest, StartsWithTheDocumentedSettingsAndHidesTheWaveform)
{
    EXPECT_EQ(button->property("maxDuration").toDouble(), 60.0);
    EXPECT_EQ(button->property("animationDuration").toDouble(), 0.5);
    EXPECT_EQ(button->property("highlightedAlpha").toDouble(), 0.5);
    for (const char *on : {"pushToTalk", "speechRecognition", "cancelOnDrag", "shouldHideWaveform", "shouldVibrate", "shouldSound"})
        EXPECT_TRUE(button->property(on).toBool()) << on;
    EXPECT_EQ(button->property("waveformView").value<SFWaveformView *>(), waveform);
    EXPECT_EQ(waveform->alpha(), 0.0);
    EXPECT_EQ(button->accessibleName(), text("holdToTalk"));
    // The waveform and the indicator are the host's: the button only holds on to them.
    delete waveform;
    EXPECT_EQ(button->waveformView(), nullptr);
}

TEST_F(SFButtonUiTest, WithoutColoursTheFirstBackgroundDimsToHalfWhilePressed)
{
    const QColor first = button->defaultColor;
    ASSERT_TRUE(first.isValid());
    EXPECT_TRUE(near(groundSeen(), first));
    QTest::mousePress(button, Qt::LeftButton, {}, inside());
    const QColor half((first.red() + 255) / 2, (first.green() + 255) / 2, (first.blue() + 255) / 2);
    EXPECT_TRUE(near(groundSeen(), half)) << groundSeen().name().toStdString() << " vs " << half.name().toStdString();
    QTest::mouseRelease(button, Qt::LeftButton, {}, inside());
    EXPECT_TRUE(near(groundSeen(), first));
}

TEST_F(SFButtonUiTest, TheColourRuleTakesSelectedThenHighlightedThenDisabled)
{
    button->speechRecognition = false;
    button->selectedColor = QColor(Qt::red);
    button->highlightedColor = QColor(Qt::green);
    button->disabledColor = QColor(Qt::gray);
    button->setProperty("cornerRadius", 8.0);
    EXPECT_TRUE(platform::ViewLayer::maskToBounds(button)) << "a rounded button clips to its corners";

    QTest::mousePress(button, Qt::LeftButton, {}, inside());
    ASSERT_EQ(button->state(), SFButton::State::Recording);
    EXPECT_FALSE(button->isSelected()) << "held, not selected";
    EXPECT_TRUE(near(groundSeen(), Qt::green)) << "pressed";
    QTest::mouseRelease(button, Qt::LeftButton, {}, inside());

    button->pushToTalk = false;
    UiDriver::click(button);
    ASSERT_EQ(button->state(), SFButton::State::Recording);
    EXPECT_TRUE(button->isSelected());
    EXPECT_TRUE(near(groundSeen(), Qt::red)) << "selected while it records";
    QTest::mousePress(button, Qt::LeftButton, {}, inside());
    EXPECT_TRUE(near(groundSeen(), Qt::green)) << "pressed to stop: no longer selected";
    QTest::mouseRelease(button, Qt::LeftButton, {}, inside());
    EXPECT_FALSE(button->isSelected());
    button->setEnabled(false);
    EXPECT_TRUE(near(groundSeen(), Qt::gray)) << "disabled";
}

TEST_F(SFButtonUiTest, ToggleModeRecordsBetweenTwoClicksWithTheWaveformFollowingTheLevel)
{
    button->pushToTalk = false;
    button->speechRecognition = false;
    UiDriver::click(button);
    ASSERT_EQ(button->state(), SFButton::State::Recording);
    EXPECT_EQ(sound.tones, 1) << "the start tone";
    EXPECT_EQ(waveform->alpha(), 1.0);
    // A release (outside, too) does nothing in this mode.
    QTest::mousePress(button, Qt::LeftButton, {}, inside());
    EXPECT_EQ(button->state(), SFButton::State::Idle) << "a press stops it";
    QTest::mouseRelease(button, Qt::LeftButton, {}, outside());
    EXPECT_EQ(button->state(), SFButton::State::Idle);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].url.toLocalFile(), sound.recorded.value(0));
    EXPECT_TRUE(errors.isEmpty());

    UiDriver::click(button);
    ASSERT_EQ(button->state(), SFButton::State::Recording);
    const qreal before = waveform->phase();
    services->clock().advance(5 * platform::DisplayLink::frameMs);
    EXPECT_NE(waveform->phase(), before) << "the level reaches the waveform each frame";
    // The level of -6 dB is half of full scale.
    EXPECT_NEAR(waveform->amplitude(), 0.5, 0.02);
    QTest::mouseRelease(button, Qt::LeftButton, {}, outside());
    EXPECT_EQ(button->state(), SFButton::State::Recording) << "a release does nothing";
    UiDriver::click(button);
    EXPECT_EQ(waveform->alpha(), 0.0);
    // Between recordings the waveform stands still.
    const qreal still = waveform->phase();
    services->clock().advance(10 * platform::DisplayLink::frameMs);
    EXPECT_EQ(waveform->phase(), still);
    ASSERT_EQ(results.size(), 2);
    EXPECT_NE(results[0].url, results[1].url) << "each recording has a file of its own";
    EXPECT_TRUE(QFileInfo(results[0].url.toLocalFile()).fileName().startsWith(QStringLiteral("SFButton-")));
}

TEST_F(SFButtonUiTest, ReportsWhatPreventsARecordingOrItsTranscript)
{
    struct Case {
        const char *what;
        std::function<void(SFButton &, StandInSound &)> arrange;
        bool recorded;   // the host gets the file
        std::optional<SFButtonError> error;
    };
    const QList<Case> cases = {
        {"no recognition wanted", [](SFButton &b, StandInSound &) { b.speechRecognition = false; }, true, std::nullopt},
        {"a language without a model", [](SFButton &b, StandInSound &) { b.locale = QLocale(QStringLiteral("de_DE")); }, true,
         SFButtonError::invalid(QLocale(QStringLiteral("de_DE")))},
        {"no microphone", [](SFButton &, StandInSound &s) { s.inputs.clear(); }, false, std::nullopt},
        // The stand-in's file is no sound the recogniser can read.
        {"a recording the recogniser cannot read", [](SFButton &, StandInSound &) {}, true, SFButtonError::unknown(QString())},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        results.clear();
        errors.clear();
        c.arrange(*button, sound);
        QTest::mousePress(button, Qt::LeftButton, {}, inside());
        QTest::mouseRelease(button, Qt::LeftButton, {}, inside());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !button->isRecognizing(); }, 30000));
        if (c.recorded) {
            ASSERT_EQ(results.size(), 1);
            EXPECT_TRUE(QFileInfo::exists(results[0].url.toLocalFile()));
            EXPECT_EQ(results[0].result, std::nullopt);
            EXPECT_EQ(errors.size(), c.error ? 1 : 0);
            if (c.error && !errors.isEmpty() && c.error->kind() == SFButtonError::Kind::unknown) {
                EXPECT_EQ(errors[0].kind(), SFButtonError::Kind::unknown);
                EXPECT_FALSE(errors[0].error().isEmpty()) << "the reason is told";
            } else if (c.error && !errors.isEmpty()) {
                EXPECT_TRUE(errors[0] == *c.error) << int(errors[0].kind());
            }
        } else {
            EXPECT_TRUE(results.isEmpty());
            ASSERT_EQ(errors.size(), 1);
            EXPECT_EQ(errors[0].kind(), SFButtonError::Kind::unknown);
            EXPECT_FALSE(errors[0].error().isEmpty());
        }
        EXPECT_FALSE(indicator->isAnimating());
        EXPECT_EQ(button->state(), SFButton::State::Idle);
        button->speechRecognition = true;
        button->locale = QLocale(QStringLiteral("en_US"));
        sound.inputs = {QStringLiteral("Test microphone")};
    }
}

TEST_F(SFButtonUiTest, TheRecordingBeginsWhenTheStartToneEndsAndNotAfterTheFingerLeft)
{
    sound.holdTones = true;
    button->speechRecognition = false;
    QTest::mousePress(button, Qt::LeftButton, {}, inside());
    EXPECT_EQ(button->state(), SFButton::State::Starting);
    EXPECT_TRUE(sound.recorded.isEmpty()) << "nothing records under the tone";
    sound.toneListener.finished();
    EXPECT_TRUE(QTest::qWaitFor([&] { return button->state() == SFButton::State::Recording; }, 1000));
    QTest::mouseRelease(button, Qt::LeftButton, {}, inside());
    ASSERT_EQ(results.size(), 1);

    // Let go while the tone still plays: nobody speaks, nothing records, nothing is reported.
    QTest::mousePress(button, Qt::LeftButton, {}, inside());
    QTest::mouseRelease(button, Qt::LeftButton, {}, inside());
    sound.toneListener.finished();
    QTest::qWait(50);
    EXPECT_EQ(button->state(), SFButton::State::Idle);
    EXPECT_EQ(sound.recorded.size(), 1);
    EXPECT_EQ(results.size(), 1);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(SFButtonUiTest, ARecordingMadeWhileAnotherIsTranscribedWaitsItsTurnAndIsReportedOnce)
{
    HeldSpeech speech;
    platform::SpeechEngines::setShared(&speech);
    for (int i = 0; i < 3; ++i) {
        QTest::mousePress(button, Qt::LeftButton, {}, inside());
        QTest::mouseRelease(button, Qt::LeftButton, {}, inside());
    }
    ASSERT_EQ(sound.recorded.size(), 3);
    EXPECT_TRUE(indicator->isAnimating());
    speech.answer.release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return results.size() == 1; }, 5000));
    EXPECT_TRUE(indicator->isAnimating()) << "two more wait";
    speech.answer.release(2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !button->isRecognizing(); }, 5000));
    platform::SpeechEngines::setShared(nullptr);
    EXPECT_FALSE(indicator->isAnimating());
    EXPECT_TRUE(errors.isEmpty());
    ASSERT_EQ(results.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(results[i].url.toLocalFile(), sound.recorded[i]);
        ASSERT_TRUE(results[i].result.has_value());
        EXPECT_EQ(results[i].result->bestTranscription, QFileInfo(sound.recorded[i]).fileName());
    }
}

// Every run of the app, and every test beside this one, records into the same temp folder: a
// name must be taken the moment it is chosen, or another run choosing then takes it too and
// one deletes the other's recording.
TEST_F(SFButtonUiTest, ARecordingsNameIsTakenOnDiskBeforeTheRecorderStarts)
{
    button->speechRecognition = false;
    for (int i = 0; i < 2; ++i) {
        QTest::mousePress(button, Qt::LeftButton, {}, inside());
        QTest::mouseRelease(button, Qt::LeftButton, {}, inside());
    }
    ASSERT_EQ(sound.namesTaken.size(), 2);
    EXPECT_EQ(sound.namesTaken, QList<bool>({true, true}));
    EXPECT_NE(sound.recorded[0], sound.recorded[1]);
    ASSERT_EQ(results.size(), 2);
}

TEST_F(SFButtonUiTest, AButtonGoneWhileItRecordsLeavesNoFileBehind)
{
    QTest::mousePress(button, Qt::LeftButton, {}, inside());
    ASSERT_EQ(button->state(), SFButton::State::Recording);
    const QString path = button->recordURL().toLocalFile();
    ASSERT_TRUE(QFileInfo::exists(path));
    host.reset();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(results.isEmpty());
}

TEST_F(SFButtonUiTest, PlayingWithoutARecordingIsCancelledAsNotFound)
{
    button->play(true);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0] == SFButtonError::cancelled(SFButtonError::CancellationReason::notFound));
    // A recording the host removed is not found either.
    button->speechRecognition = false;
    QTest::mousePress(button, Qt::LeftButton, {}, inside());
    QTest::mouseRelease(button, Qt::LeftButton, {}, inside());
    ASSERT_EQ(results.size(), 1);
    QFile::remove(results[0].url.toLocalFile());
    button->play(false);
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[1] == SFButtonError::cancelled(SFButtonError::CancellationReason::notFound));
}

TEST_F(SFButtonUiTest, TheSpaceKeyHoldsAndReleasesLikeTheMouse)
{
    button->speechRecognition = false;
    button->setFocus();
    QTest::keyPress(button, Qt::Key_Space);
    ASSERT_EQ(button->state(), SFButton::State::Recording);
    QTest::keyRelease(button, Qt::Key_Space);
    EXPECT_EQ(button->state(), SFButton::State::Idle);
    EXPECT_EQ(results.size(), 1);
}

TEST_F(SFButtonUiTest, HostsGetTheirReportsOnTheirQueuesThread)
{
    QThread worker;
    QObject onWorker;
    onWorker.moveToThread(&worker);
    worker.start();
    button->queue = &onWorker;
    button->speechRecognition = false;
    std::atomic<QThread *> ranOn{nullptr};
    button->resultHandler = [&ranOn](const QUrl &, const std::optional<platform::SpeechRecognitionResult> &) {
        ranOn = QThread::currentThread();
    };
    QTest::mousePress(button, Qt::LeftButton, {}, inside());
    QTest::mouseRelease(button, Qt::LeftButton, {}, inside());
    EXPECT_TRUE(QTest::qWaitFor([&] { return ranOn.load() != nullptr; }, 3000));
    EXPECT_EQ(ranOn.load(), &worker);
    worker.quit();
    worker.wait();
}

} // namespace
