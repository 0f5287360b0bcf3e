#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class AudioRecorder;

namespace platform {
class Clock;
}

// The recorder panel's tick while a recording or a playback runs: every tenth of a second
// the counter shows the running time and the waveform the level. One tick at a time:
// starting again replaces the running one.
class AudioMeterTick : public QObject {
    Q_OBJECT
public:
    // What the recorder or the player measures now.
    struct Reading {
        double seconds = 0;
        // The average power of the first channel, in decibels (0 is full scale).
        float averagePower = -160;
    };
    // The reading of whatever runs, none while nothing records or plays.
    using Meter = std::function<std::optional<Reading>()>;
    static constexpr int intervalMs = 100;

    AudioMeterTick(platform::Clock &clock, AudioRecorder *view, QObject *parent = nullptr);
    ~AudioMeterTick() override;

    void start(Meter meter);
    void stop();
    bool isRunning() const { return timer_ != 0; }

    // The level a power in decibels stands for: 1 at 0 dB, 0.1 at -20 dB.
    static float levelOf(float averagePower);

private:
    void schedule();
    void tick();

    platform::Clock &clock_;
    QPointer<AudioRecorder> view_;
    Meter meter_;
    quint64 timer_ = 0;
};
