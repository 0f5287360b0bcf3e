// The speech button on real sound and the real recogniser: a private PulseAudio server whose
// microphone hears what paplay plays, fed with a phrase espeak-ng speaks, transcribed by
// pocketsphinx listening for three phrases.
#include "attachments/SFButton.h"
#include "platform/core/AudioDevices.h"
#include "platform/core/AudioModule.h"
#include "platform/core/ModuleLoader.h"
#include "platform/core/SpeechEngines.h"
#include "support/FieldViewsFixture.h"
#include "support/PrivatePulseAudio.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QVBoxLayout>

namespace {

class SFButtonSpeechUiTest : public FieldViewsFixture {
public:
    static void SetUpTestSuite()
    {
        pulse = new PrivatePulseAudio;
        if (!pulse->start()) {
            skipReason = pulse->skipReason;
            return;
        }
        phrase = pulse->speak(QStringLiteral("printer.wav"), QStringLiteral("printer not working"));
        skipReason = pulse->skipReason;
    }
    static void TearDownTestSuite()
    {
        delete pulse;
        pulse = nullptr;
    }

protected:
    void SetUp() override
    {
        if (!skipReason.empty())
            GTEST_SKIP() << skipReason;
        FieldViewsFixture::SetUp();
        oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", services->root().toLocal8Bit());
        platform::AudioModule *audio = platform::AudioDevices::module();
        if (!audio)
            GTEST_SKIP() << "the audio module did not load: " << platform::AudioDevices::loader().failure().toStdString();
        // The sound system lists a new server's sources as they come, later on a loaded machine.
        if (!QTest::qWaitFor([audio] { return !audio->audioInputs().isEmpty(); }, 10000))
            // The server is running, so a missing source is the app's fault or the fixture's: say so.
            FAIL() << "the private server's microphone is not seen";
        // The recogniser is as much part of the app as the sound: its module must load.
        ASSERT_NE(platform::SpeechEngines::module(), nullptr) << platform::SpeechEngines::loader().failure().toStdString();

        host = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(host.get());
        waveform = new SFWaveformView;
        indicator = new platform::ActivityIndicator;
        indicator->setCentred(false);
        button = new SFButton;
        button->setMinimumSize(120, 60);
        button->setWaveformView(waveform);
        button->setActivityIndicatorView(indicator);
        button->locale = QLocale(QStringLiteral("en_US"));
        button->contextualStrings = {QStringLiteral("Printer not working"), QStringLiteral("Reset my password"),
                                     QStringLiteral("Order a new laptop")};
        button->resultHandler = [this](const QUrl &url, const std::optional<platform::SpeechRecognitionResult> &result) {
            results.append({url, result ? std::optional<QString>(result->bestTranscription) : std::nullopt});
        };
        button->errorHandler = [this](const std::optional<SFButtonError> &error) {
            if (error)
                errors.append(*error);
        };
        layout->addWidget(waveform);
        layout->addWidget(indicator);
        layout->addWidget(button);
        host->resize(platform::Window::defaultWidth, 300);
        host->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        if (!skipReason.empty() || !host)
            return;
        host.reset();
        FieldViewsFixture::TearDown();
        qputenv("TMPDIR", oldTmp);
    }

    QPoint inside() const { return button->rect().center(); }
    QPoint outside() const { return QPoint(button->width() + 40, button->height() / 2); }

    // Presses the button (or clicks it, in toggle mode) and waits for the start tone to end
    // and the recording to begin.
    bool beginRecording()
    {
        if (button->pushToTalk)
            QTest::mousePress(button, Qt::LeftButton, {}, inside());
        else
            UiDriver::click(button);
        return QTest::qWaitFor([this] { return button->state() == SFButton::State::Recording; }, 3000);
    }
    // The phrase said once into the microphone, with a moment of quiet after it. Real sound
    // takes real time: this waits for it, not for a delay of ours.
    void sayThePhrase()
    {
        std::unique_ptr<QProcess> voice(pulse->feed(phrase, false));
        voice->waitForFinished(8000);
        QTest::qWait(400);
    }
    bool waitForReports(qsizetype count)
    {
        return QTest::qWaitFor([&] { return results.size() + errors.size() >= count && !button->isRecognizing(); }, 30000);
    }

    struct Result {
        QUrl url;
        std::optional<QString> transcript;
    };
    static inline std::string skipReason;
    static inline PrivatePulseAudio *pulse = nullptr;
    static inline QString phrase;

    QByteArray oldTmp;
    std::unique_ptr<QWidget> host;
    SFWaveformView *waveform = nullptr;
    platform::ActivityIndicator *indicator = nullptr;
    SFButton *button = nullptr;
    QList<Result> results;
    QList<SFButtonError> errors;
};

TEST_F(SFButtonSpeechUiTest, HeldWhileSpeakingAndReleasedInsideGivesTheFileAndThePhrase)
{
    // A host's phrases reach the grammar as words only; one with a word the recogniser does
    // not know is left out rather than failing the grammar.
    button->contextualStrings = {QStringLiteral("Printer not working!"), QStringLiteral("Reset my <password>;"),
                                 QStringLiteral("Order a new laptop | now"), QStringLiteral("zqxv blorptastic")};
    ASSERT_TRUE(beginRecording());
    sayThePhrase();
    QTest::mouseRelease(button, Qt::LeftButton, {}, inside());
    EXPECT_EQ(button->state(), SFButton::State::Idle);
    EXPECT_TRUE(indicator->isAnimating()) << "the indicator spins while the recording is transcribed";
    ASSERT_TRUE(waitForReports(1));
    EXPECT_TRUE(errors.isEmpty()) << (errors.isEmpty() ? std::string() : errors[0].error().toStdString());
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].transcript, QStringLiteral("printer not working"));
    const QFileInfo file(results[0].url.toLocalFile());
    EXPECT_TRUE(file.exists());
    EXPECT_EQ(file.absolutePath(), QFileInfo(services->paths().tempDir()).absoluteFilePath());
    EXPECT_FALSE(indicator->isAnimating());
}

TEST_F(SFButtonSpeechUiTest, ReleasedOutsideDiscardsTheRecordingAndReportsTheUserCancelled)
{
    ASSERT_TRUE(beginRecording());
    const QString path = button->recordURL().toLocalFile();
    sayThePhrase();
    QTest::mouseMove(button, outside());
    QTest::mouseRelease(button, Qt::LeftButton, {}, outside());
    QTest::qWait(200);
    EXPECT_TRUE(results.isEmpty()) << "no transcript";
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0] == SFButtonError::cancelled(SFButtonError::CancellationReason::user));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(indicator->isAnimating());
}

TEST_F(SFButtonSpeechUiTest, ToggleModeAndTheLongestDurationBothEndInATranscript)
{
    // Toggle mode: a click starts, releases do nothing, the next click stops.
    button->pushToTalk = false;
    ASSERT_TRUE(beginRecording());
    EXPECT_TRUE(button->isSelected());
    sayThePhrase();
    EXPECT_EQ(button->state(), SFButton::State::Recording);
    UiDriver::click(button);
    EXPECT_FALSE(button->isSelected());
    ASSERT_TRUE(waitForReports(1));

    // Held past maxDuration: it stops by itself while still held.
    button->pushToTalk = true;
    button->maxDuration = 2;
    ASSERT_TRUE(beginRecording());
    sayThePhrase();
    services->clock().advance(2000);
    EXPECT_EQ(button->state(), SFButton::State::Idle);
    ASSERT_TRUE(waitForReports(2));
    QTest::mouseRelease(button, Qt::LeftButton, {}, inside());

    EXPECT_TRUE(errors.isEmpty());
    ASSERT_EQ(results.size(), 2);
    for (const Result &r : results)
        EXPECT_EQ(r.transcript, QStringLiteral("printer not working"));
}

TEST_F(SFButtonSpeechUiTest, TwoRecordingsBackToBackAreEachTranscribedOnceInOrder)
{
    QStringList made;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(beginRecording());
        made.append(button->recordURL().toLocalFile());
        sayThePhrase();
        QTest::mouseRelease(button, Qt::LeftButton, {}, inside());
    }
    EXPECT_TRUE(button->isRecognizing());
    ASSERT_TRUE(waitForReports(2));
    EXPECT_TRUE(errors.isEmpty());
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].url.toLocalFile(), made[0]);
    EXPECT_EQ(results[1].url.toLocalFile(), made[1]);
    EXPECT_NE(made[0], made[1]);
    for (const Result &r : results)
        EXPECT_EQ(r.transcript, QStringLiteral("printer not working"));
}

} // namespace
