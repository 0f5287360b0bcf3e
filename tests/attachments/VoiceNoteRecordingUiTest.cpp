// The voice recorder on real sound: a private PulseAudio server whose microphone hears what
// paplay plays into a null sink, fed with a phrase espeak-ng speaks.
#include "attachments/AudioRecorder.h"
#include "attachments/RecorderPopUp.h"
#include "support/SpokenPhraseFixture.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <cmath>

namespace {

// What a WAV file says of itself and its samples, read chunk by chunk.
struct WavFacts {
    bool valid = false;
    int rate = 0;
    int channels = 0;
    int bits = 0;
    double seconds = 0;
    int peak = 0;
};

WavFacts readWav(const QString &path)
{
    WavFacts facts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return facts;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return facts;
    auto le = [&bytes](qsizetype at, int n) {
        quint32 v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = (v << 8) | quint8(bytes.at(at + i));
        return v;
    };
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = le(at + 4, 4);
        const qsizetype body = at + 8;
        if (id == "fmt " && body + 16 <= bytes.size()) {
            facts.channels = int(le(body + 2, 2));
            facts.rate = int(le(body + 4, 4));
            facts.bits = int(le(body + 14, 2));
        } else if (id == "data" && facts.rate > 0 && facts.bits == 16) {
            const qsizetype end = std::min(body + size, bytes.size());
            const qsizetype samples = (end - body) / 2;
            facts.seconds = double(samples) / (facts.rate * std::max(facts.channels, 1));
            for (qsizetype i = 0; i < samples; ++i)
                facts.peak = std::max(facts.peak, std::abs(int(qint16(le(body + 2 * i, 2)))));
            facts.valid = true;
        }
        at = body + size + (size & 1);
    }
    return facts;
}

class VoiceNoteRecordingUiTest : public SpokenPhraseFixture {
public:
    static void SetUpTestSuite()
    {
        startSpeaking(QStringLiteral("phrase.wav"), QStringLiteral("The printer on the third floor is out of toner again"));
    }

protected:
    void SetUp() override
    {
        SpokenPhraseFixture::SetUp();
        if (stopped())
            return;
        sheet = new platform::AlertController(QString(), text("voiceRecord"), platform::AlertController::Style::ActionSheet);
        recorder = RecorderPopUp::setRecorderPopUp(sheet, [this](const std::optional<QUrl> &url) { added = url; });
        sheet->addAction(text("cancel"), platform::AlertAction::Style::Cancel);
        window->rootViewController()->present(sheet, false);
        QCoreApplication::processEvents();
        panel = recorder->fieldView();
    }
    void TearDown() override
    {
        if (voice) {
            voice->kill();
            voice->waitForFinished(1000);
        }
        delete voice;
        voice = nullptr;
        SpokenPhraseFixture::TearDown();
    }

    // The phrase, spoken into the microphone again and again until the test ends.
    void speak()
    {
        voice = pulse->feed(phrase);
        ASSERT_EQ(voice->state(), QProcess::Running);
    }
    // Real sound takes real time: this waits for it, it does not wait out a delay of ours.
    static void listen(int ms) { QTest::qWait(ms); }
    QStringList recordings() const
    {
        return QDir(services->paths().tempDir()).entryList({QStringLiteral("*.wav")}, QDir::Files);
    }

    QProcess *voice = nullptr;
    platform::AlertController *sheet = nullptr;
    RecorderPopUp *recorder = nullptr;
    AudioRecorder *panel = nullptr;
    std::optional<QUrl> added;
};

TEST_F(VoiceNoteRecordingUiTest, TwoSecondsOfSpeechBecomeOneMonoWavAtSixteenKilohertzThatIsNotSilent)
{
    speak();
    listen(300);
    // A wait of ours may last longer than asked on a busy machine: the recording is held to
    // the time that really passed between the two presses.
    QElapsedTimer recording;
    recording.start();
    ASSERT_TRUE(UiDriver::click(panel->buttonRecord));
    ASSERT_EQ(recorder->state(), AudioRecorder::State::Recording);
    listen(2000);
    ASSERT_TRUE(UiDriver::click(panel->buttonStop));
    const double heard = recording.elapsed() / 1000.0;
    EXPECT_TRUE(sheet->action(text("add"))->isEnabled());
    ASSERT_EQ(recordings().size(), 1) << recordings().join(u',').toStdString();
    const QString path = recorder->soundFileURL().toLocalFile();
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(services->paths().tempDir()).absolutePath());
    const WavFacts facts = readWav(path);
    ASSERT_TRUE(facts.valid);
    EXPECT_EQ(facts.rate, 16000);
    EXPECT_EQ(facts.channels, 1);
    EXPECT_EQ(facts.bits, 16);
    // The server hands sound over in blocks, late on a busy machine: some of the time it was
    // heard, never more.
    EXPECT_GT(facts.seconds, 0.2);
    EXPECT_LT(facts.seconds, heard + 0.6);
    EXPECT_GT(facts.peak, 1000) << "the phrase was heard";

    // Played, stopped and played again on the server's speakers; the counter of the new
    // playback starts at zero.
    ASSERT_TRUE(UiDriver::click(panel->buttonPlay));
    ASSERT_EQ(recorder->state(), AudioRecorder::State::Playing);
    listen(300);
    if (recorder->state() == AudioRecorder::State::Playing) {
        ASSERT_TRUE(UiDriver::click(panel->buttonPlay));
    }
    EXPECT_EQ(recorder->state(), AudioRecorder::State::NotPlaying);
    ASSERT_TRUE(UiDriver::click(panel->buttonPlay));
    EXPECT_EQ(recorder->state(), AudioRecorder::State::Playing);
    listen(100);
    services->clock().advance(100);
    EXPECT_EQ(panel->labelCounter->text(), QStringLiteral("00:00:00"));
    // The playback runs to its end by itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return recorder->state() == AudioRecorder::State::NotPlaying; }, 6000));
}

TEST_F(VoiceNoteRecordingUiTest, APausedRecordingResumesIntoTheSameFileWithoutThePause)
{
    speak();
    listen(300);
    // Each part is held to the time that really passed while it was heard.
    QElapsedTimer part;
    part.start();
    ASSERT_TRUE(UiDriver::click(panel->buttonRecord));
    listen(1000);
    ASSERT_TRUE(UiDriver::click(panel->buttonRecord));
    double heard = part.elapsed() / 1000.0;
    ASSERT_EQ(recorder->state(), AudioRecorder::State::RecordingPaused);
    listen(1200);
    part.restart();
    ASSERT_TRUE(UiDriver::click(panel->buttonRecord));
    ASSERT_EQ(recorder->state(), AudioRecorder::State::Recording);
    listen(1000);
    ASSERT_TRUE(UiDriver::click(panel->buttonStop));
    heard += part.elapsed() / 1000.0;
    ASSERT_EQ(recordings().size(), 1);
    const WavFacts facts = readWav(recorder->soundFileURL().toLocalFile());
    ASSERT_TRUE(facts.valid);
    // Both parts, and not the 1.2 s between them (the server may deliver late, never more).
    EXPECT_GT(facts.seconds, 0.2);
    EXPECT_LT(facts.seconds, heard + 0.5) << "the pause is not recorded";
    EXPECT_GT(facts.peak, 1000);
    EXPECT_EQ(added, std::nullopt) << "nothing is handed on before \"Add\"";
    ASSERT_TRUE(sheet->triggerAction(text("add")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return added.has_value(); }, 3000));
    EXPECT_TRUE(QFileInfo::exists(added->toLocalFile()));
}

} // namespace
