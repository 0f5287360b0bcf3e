// The speech button on real sound and the real recogniser: a private PulseAudio server whose
// microphone hears what paplay plays, fed with a phrase espeak-ng speaks, transcribed by
// pocketsphinx listening for three phrases.
#include "SFButtonHost.h"

#include "attachments/SFButton.h"
#include "platform/core/ModuleLoader.h"
#include "platform/core/SpeechEngines.h"
#include "support/SpokenPhraseFixture.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>

namespace {

class SFButtonSpeechUiTest : public SpokenPhraseFixture, protected SFButtonHost {
public:
    static void SetUpTestSuite() { startSpeaking(QStringLiteral("printer.wav"), QStringLiteral("printer not working")); }

protected:
    void SetUp() override
    {
        SpokenPhraseFixture::SetUp();
        if (stopped())
            return;
        // The recogniser is as much part of the app as the sound: its module must load.
        ASSERT_NE(platform::SpeechEngines::module(), nullptr) << platform::SpeechEngines::loader().failure().toStdString();

        buildButtonHost();
        button->contextualStrings = {QStringLiteral("Printer not working"), QStringLiteral("Reset my password"),
                                     QStringLiteral("Order a new laptop")};
        button->resultHandler = [this](const QUrl &url, const std::optional<platform::SpeechRecognitionResult> &result) {
            results.append({url, result ? std::optional<QString>(result->bestTranscription) : std::nullopt});
        };
        showButtonHost();
    }
    void TearDown() override
    {
        host.reset();
        SpokenPhraseFixture::TearDown();
    }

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
    QList<Result> results;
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
