#include "support/UiDriver.h"

#include "attachments/AudioMeterTick.h"
#include "attachments/AudioRecorder.h"
#include "platform/core/ManualClock.h"
#include "platform/ui/NamedColors.h"
#include "site/Bundle.h"
#include "ui/SFWaveformView.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using State = AudioRecorder::State;

TEST(AudioRecorder, TheCounterShowsWholeHoursMinutesAndSeconds)
{
    struct Case {
        qint64 seconds;
        const char *shown;
    };
    for (const Case &c : {Case{3723, "01:02:03"}, Case{75, "00:01:15"}, Case{0, "00:00:00"}, Case{59, "00:00:59"},
                          Case{360000, "100:00:00"}, Case{-5, "00:00:00"}})
        EXPECT_EQ(AudioRecorder::counterText(c.seconds), QString::fromLatin1(c.shown)) << c.seconds;
}

// One button as a state leaves it; what is not named stays as the state before left it.
struct ButtonLook {
    bool shown;
    bool enabled;
    const char *glyph;
    const char *color;  // a named colour, "white", or "" for any
};

struct LookCase {
    const char *name;
    QList<State> before;
    State state;
    ButtonLook record, play, stop, remove;
    int playTag;
};

QColor colorOf(const char *name)
{
    const QString n = QString::fromLatin1(name);
    return n == QStringLiteral("white") ? QColor(Qt::white) : platform::NamedColors::color(n);
}

class AudioRecorderLooks : public ::testing::TestWithParam<LookCase> {
protected:
    static void expectLook(QPushButton *button, const ButtonLook &look, const char *which)
    {
        SCOPED_TRACE(which);
        EXPECT_EQ(button->isVisibleTo(button->parentWidget()), look.shown);
        EXPECT_EQ(button->isEnabled(), look.enabled);
        EXPECT_EQ(AudioRecorder::glyphOf(button), QString::fromLatin1(look.glyph));
        if (*look.color) {
            EXPECT_EQ(AudioRecorder::titleColorOf(button), colorOf(look.color));
        }
        EXPECT_FALSE(button->accessibleName().isEmpty()) << "every button is named for a screen reader";
    }
};

TEST_P(AudioRecorderLooks, ShowTheButtonsTheStateAllows)
{
    const LookCase &c = GetParam();
    AudioRecorder view;
    view.resize(390, 200);
    view.show();
    for (State s : c.before)
        view.applyLook(s);
    view.applyLook(c.state);
    expectLook(view.buttonRecord, c.record, "record");
    expectLook(view.buttonPlay, c.play, "play");
    expectLook(view.buttonStop, c.stop, "stop");
    expectLook(view.buttonDelete, c.remove, "delete");
    EXPECT_EQ(view.playTag(), c.playTag);
    QDir().mkpath(QCoreApplication::applicationDirPath() + QStringLiteral("/../components"));
    UiDriver::grab(&view, QCoreApplication::applicationDirPath() + QStringLiteral("/../components/audio-recorder-")
                              + QString::fromLatin1(c.name) + QStringLiteral(".png"));
}

constexpr ButtonLook kHidden{false, true, "play", "MainColor"};

INSTANTIATE_TEST_SUITE_P(
    States, AudioRecorderLooks,
    ::testing::Values(
        LookCase{"ready", {State::Stopped, State::Playing}, State::Ready, {true, true, "record", "white"},
                 {false, true, "playback-pause", "MainColor"}, {false, true, "stop", "MainColor"},
                 {false, true, "delete", ""}, 1},
        LookCase{"recording", {}, State::Recording, {true, true, "recording-pause", "white"}, kHidden,
                 {true, true, "stop", "MainColor"}, {false, true, "delete", ""}, 0},
        LookCase{"paused", {State::Recording}, State::RecordingPaused, {true, true, "record", "white"}, kHidden,
                 {true, true, "stop", "MainColor"}, {false, true, "delete", ""}, 0},
        LookCase{"stopped", {State::Recording}, State::Stopped, {true, false, "record", "LightGreyColor"},
                 {true, true, "play", "MainColor"}, {false, true, "stop", "MainColor"}, {true, true, "delete", ""}, 0},
        LookCase{"ended_by_recorder", {State::Recording}, State::EndedByRecorder, {true, true, "record", "white"},
                 {true, true, "play", "MainColor"}, {false, true, "stop", "MainColor"}, {true, true, "delete", ""}, 0},
        LookCase{"playing", {State::Recording, State::Stopped}, State::Playing,
                 {true, false, "record", "LightGreyColor"}, {true, true, "playback-pause", "MainColor"},
                 {false, true, "stop", "MainColor"}, {true, true, "delete", ""}, 1},
        LookCase{"not_playing", {State::Recording, State::Stopped, State::Playing}, State::NotPlaying,
                 {true, false, "record", "LightGreyColor"}, {true, true, "play-symbol", "MainColor"},
                 {false, true, "stop", "MainColor"}, {true, true, "delete", ""}, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AudioRecorder, ReadyShowsANoughtCounterAndTheGlyphsAreTheIconFonts)
{
    AudioRecorder view;
    view.labelCounter->setText(QStringLiteral("00:04:00"));
    view.applyLook(State::Ready);
    EXPECT_EQ(view.labelCounter->text(), QStringLiteral("00:00:00"));
    EXPECT_EQ(view.buttonRecord->font().pixelSize(), 25);
    for (QPushButton *button : {view.buttonPlay, view.buttonStop, view.buttonDelete})
        EXPECT_EQ(button->font().pixelSize(), 20) << button->objectName().toStdString();
    EXPECT_EQ(view.buttonRecord->accessibleName(), Bundle::localized(QStringLiteral("recorderRecord")));
    view.applyLook(State::Recording);
    EXPECT_EQ(view.buttonRecord->accessibleName(), Bundle::localized(QStringLiteral("recorderPause")))
        << "the name says what a press does now";
}

TEST(AudioMeterTick, EveryTenthOfASecondTheCounterAndTheWaveformFollowTheMeter)
{
    platform::ManualClock clock;
    AudioRecorder view;
    AudioMeterTick tick(clock, &view);
    std::optional<AudioMeterTick::Reading> now = AudioMeterTick::Reading{3723.4, -20};
    tick.start([&now] { return now; });
    EXPECT_EQ(view.labelCounter->text(), QStringLiteral("00:00:00")) << "nothing before the first tick";
    clock.advance(99);
    EXPECT_DOUBLE_EQ(view.waveView->phase(), 0);
    clock.advance(1);
    EXPECT_EQ(view.labelCounter->text(), QStringLiteral("01:02:03"));
    EXPECT_NEAR(view.waveView->amplitude(), 0.1, 1e-6) << "-20 dB is a tenth";
    EXPECT_DOUBLE_EQ(view.waveView->phase(), -0.15);

    // Nothing records or plays: the counter and the waveform stand still, the tick goes on.
    now.reset();
    clock.advance(300);
    EXPECT_DOUBLE_EQ(view.waveView->phase(), -0.15);
    now = AudioMeterTick::Reading{3724, 0};
    clock.advance(100);
    EXPECT_EQ(view.labelCounter->text(), QStringLiteral("01:02:04"));
    EXPECT_NEAR(view.waveView->amplitude(), 1.0, 1e-6);

    // Starting again replaces the tick: one update per tenth, not two.
    tick.start([&now] { return now; });
    tick.start([&now] { return now; });
    EXPECT_EQ(clock.pendingTimers(), 1);
    clock.advance(100);
    EXPECT_NEAR(view.waveView->phase(), -0.45, 1e-9);

    tick.stop();
    EXPECT_FALSE(tick.isRunning());
    clock.advance(1000);
    EXPECT_NEAR(view.waveView->phase(), -0.45, 1e-9) << "a stopped tick moves nothing";
    EXPECT_EQ(clock.pendingTimers(), 0);
}

} // namespace
