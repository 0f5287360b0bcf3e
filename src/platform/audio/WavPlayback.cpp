/*
 * Loads a whole sound file into memory as 16-bit samples and plays it on the default output.
 * start() checks the file, fills samples_, and lets the sink pull the bytes from buffer_; the
 * sink's state changes then lead to finished or failed. The sink's clock gives the position, and
 * the level is computed from the samples just before it.
 */
#include "platform/audio/WavPlayback.h"

#include "platform/audio/SampleLevel.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QFile>
#include <QMediaDevices>

#include <sndfile.h>

#include <algorithm>

namespace platform {

WavPlayback *WavPlayback::start(const QString &path, AudioRunListener listener, QString *why)
{
    const auto failed = [why](const QString &reason) {
        if (why)
            *why = reason;
        return nullptr;
    };
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return failed(QStringLiteral("no sound output"));
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return failed(QString::fromLocal8Bit(sf_strerror(nullptr)));
    // A voice note is minutes long at most; a file claiming more than an hour is not one.
    const sf_count_t limit = sf_count_t(3600) * std::max(info.samplerate, 1) * std::max(info.channels, 1);
    // Checked before the samples are allocated, since the header's frame count sets their size. At
    // 16000 Hz mono the limit is 57600000 samples.
    if (info.channels < 1 || info.samplerate < 1 || info.frames * info.channels > limit) {
        sf_close(file);
        return failed(QStringLiteral("not a sound file this recorder plays"));
    }
    std::unique_ptr<WavPlayback> playback(new WavPlayback(std::move(listener)));
    playback->rate_ = info.samplerate;
    playback->channels_ = info.channels;
    playback->samples_.resize(qsizetype(info.frames * info.channels));
    const sf_count_t read = sf_read_short(file, playback->samples_.data(), playback->samples_.size());
    sf_close(file);
    // The file may hold fewer samples than its header says; the rest is cut off, so it is neither
    // played nor counted in the length.
    playback->samples_.resize(qsizetype(std::max<sf_count_t>(read, 0)));

    QAudioFormat format;
    format.setSampleRate(info.samplerate);
    format.setChannelCount(info.channels);
    format.setSampleFormat(QAudioFormat::Int16);
    playback->buffer_.setData(reinterpret_cast<const char *>(playback->samples_.constData()),
                              playback->samples_.size() * qsizetype(sizeof(qint16)));
    playback->buffer_.open(QIODevice::ReadOnly);
    playback->sink_ = std::make_unique<QAudioSink>(device, format);
    playback->sink_->setVolume(1.0);
    // A tenth of a second ahead: the position, and the level read at it, stay with the ear.
    playback->sink_->setBufferSize(qsizetype(info.samplerate) * info.channels * qsizetype(sizeof(qint16)) / 10);
    WavPlayback *self = playback.get();
    // Idle means the sink has used up the buffer, which is the end of the sound. playing_ is
    // cleared before stop() because stop() changes the state again, and that change must not be
    // reported.
    connect(self->sink_.get(), &QAudioSink::stateChanged, self, [self](QAudio::State state) {
        if (!self->playing_)
            return;
        if (state == QAudio::IdleState) {
            self->playing_ = false;
            self->sink_->stop();
            if (self->listener_.finished)
                self->listener_.finished();
        } else if (state == QAudio::StoppedState && self->sink_->error() != QAudio::NoError) {
            self->playing_ = false;
            if (self->listener_.failed)
                self->listener_.failed(QStringLiteral("the sound output failed (error %1)").arg(int(self->sink_->error())));
        }
    });
    // Set before the start, as the handler above ignores states while it is false.
    self->playing_ = true;
    self->sink_->start(&self->buffer_);
    if (self->sink_->error() != QAudio::NoError)
        return failed(QStringLiteral("the sound output did not start (error %1)").arg(int(self->sink_->error())));
    return playback.release();
}

WavPlayback::WavPlayback(AudioRunListener listener) : listener_(std::move(listener)) {}

WavPlayback::~WavPlayback()
{
    // Cleared and disconnected before the stop, so deleting a running playback calls no listener.
    playing_ = false;
    if (sink_) {
        sink_->disconnect(this);
        sink_->stop();
    }
}

bool WavPlayback::isPlaying() const { return playing_; }

double WavPlayback::seconds() const
{
    if (!sink_ || rate_ <= 0)
        return 0;
    // Capped at the sound's length: 32000 samples at 16000 Hz mono never give more than 2 seconds.
    return std::min(double(sink_->processedUSecs()) / 1e6, double(samples_.size()) / (rate_ * channels_));
}

float WavPlayback::averagePower() const
{
    if (rate_ <= 0)
        return -160.0f;
    // Frames are cut to a whole number before the channels are multiplied in, so the window ends
    // between frames. At 0.5 s of 16000 Hz mono, end is 8000 and count 1600, giving samples 6400
    // to 7999; at 0 s the count is 0 and the level -160.
    const qsizetype end = std::min<qsizetype>(qsizetype(seconds() * rate_) * channels_, samples_.size());
    const qsizetype count = std::min<qsizetype>(end, qsizetype(rate_ / 10) * channels_);
    return averagePowerOf(samples_.constData() + (end - count), count);
}

} // namespace platform
