#include "attachments/AudioMeterTick.h"

#include "attachments/AudioRecorder.h"
#include "platform/core/Clock.h"
#include "ui/SFWaveformView.h"

#include <QLabel>

#include <cmath>
#include <utility>

AudioMeterTick::AudioMeterTick(platform::Clock &clock, AudioRecorder *view, QObject *parent)
    : QObject(parent), clock_(clock), view_(view)
{
}

AudioMeterTick::~AudioMeterTick() { stop(); }

void AudioMeterTick::start(Meter meter)
{
    stop();
    meter_ = std::move(meter);
    schedule();
}

void AudioMeterTick::stop()
{
    if (timer_)
        clock_.cancel(timer_);
    timer_ = 0;
    meter_ = {};
}

float AudioMeterTick::levelOf(float averagePower) { return std::pow(10.0f, averagePower / 20.0f); }

void AudioMeterTick::schedule() { timer_ = clock_.singleShot(intervalMs, this, [this] { tick(); }); }

void AudioMeterTick::tick()
{
    timer_ = 0;
    if (!view_ || !meter_)
        return;
    // The meter may stop or restart the tick while it is read.
    const Meter meter = meter_;
    if (const std::optional<Reading> reading = meter()) {
        view_->labelCounter->setText(AudioRecorder::counterText(qint64(reading->seconds)));
        view_->waveView->updateWithLevel(levelOf(reading->averagePower));
    }
    if (meter_ && !timer_)
        schedule();
}
