/*
 * Records the default sound input into a 16000 Hz mono WAV file. start() opens the file and the
 * input; from then on drain() moves what the input holds into the sink, which writes it to the
 * file. drain() runs on the input's signal, on a timer, and before a pause or stop. The take owns
 * the file handle, and closeFile() is the one place that closes it.
 */
#include "platform/audio/WavTake.h"

#include "platform/audio/SampleLevel.h"
#include "platform/audio/WavSink.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QFile>
#include <QMediaDevices>
#include <QTimer>

#include <sndfile.h>

#include <algorithm>

namespace platform {

namespace {

QAudioFormat voiceFormat()
{
    QAudioFormat format;
    format.setSampleRate(WavTake::sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

} // namespace

WavTake *WavTake::start(const QString &path, AudioRunListener listener, QString *why)
{
    // The input is looked up before the file is opened, as opening for writing would create or
    // empty the file at path.
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
        if (why)
            *why = QStringLiteral("no sound input");
        return nullptr;
    }
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file) {
        if (why)
            *why = QString::fromLocal8Bit(sf_strerror(nullptr));
        return nullptr;
    }
    auto *take = new WavTake(file, std::move(listener));
    take->source_ = std::make_unique<QAudioSource>(device, voiceFormat());
    // A tenth of a second at a time: the server would otherwise hand the sound over in
    // fragments of seconds, and a stop would lose the last one.
    take->source_->setBufferSize(sampleRate * qsizetype(sizeof(qint16)) / 10);
    take->input_ = take->source_->start();
    // The input says when it has sound, and is asked besides: a stream that went quiet for
    // its server would otherwise keep what it holds until the stop.
    connect(take->input_, &QIODevice::readyRead, take, &WavTake::drain);
    auto *poll = new QTimer(take);
    connect(poll, &QTimer::timeout, take, &WavTake::drain);
    poll->start(50);
    if (take->source_->error() != QAudio::NoError) {
        if (why)
            *why = QStringLiteral("the sound input did not start (error %1)").arg(int(take->source_->error()));
        // Deleting the take closes the file, which has to happen before it is removed.
        delete take;
        QFile::remove(path);
        return nullptr;
    }
    // Connected only after the check above, so a failed start is told through why and not through
    // the listener.
    connect(take->source_.get(), &QAudioSource::stateChanged, take, [take](QAudio::State state) {
        if (state == QAudio::StoppedState && take->source_ && take->source_->error() != QAudio::NoError)
            take->fail(QStringLiteral("the sound input failed (error %1)").arg(int(take->source_->error())));
    });
    return take;
}

WavTake::WavTake(SNDFILE *file, AudioRunListener listener)
    : file_(file), listener_(std::move(listener)), sink_(new WavSink(file, sampleRate, this))
{
}

WavTake::~WavTake()
{
    // Sound not yet drained is dropped here, and the file stays on disk; stop() is the way to keep
    // the last of it.
    if (source_) {
        source_->disconnect(this);
        source_->stop();
    }
    closeFile();
}

bool WavTake::isRecording() const { return source_ && !paused_; }

void WavTake::pause()
{
    if (!isRecording())
        return;
    // Must come before the sink is paused, since a paused sink drops what it is given and the
    // sound heard just before the pause would be lost.
    drain();
    paused_ = sink_->paused = true;
    source_->suspend();
}

void WavTake::resume()
{
    if (!source_ || !paused_)
        return;
    paused_ = sink_->paused = false;
    source_->resume();
}

bool WavTake::stop()
{
    if (source_) {
        if (!paused_)
            drain();
        // Disconnected first, so the stop asked for here is not taken for a failure.
        source_->disconnect(this);
        source_->stop();
        source_.reset();
        input_ = nullptr;
    }
    paused_ = false;
    const bool written = !sink_->writeFailed();
    // The sink must let go of the handle before it is closed. closeFile() stands first in the
    // result so that the file is closed even when a write has failed.
    sink_->detach();
    return closeFile() && written;
}

// Dropped writes add no frames, so pauses do not count: 8000 frames are 0.5 seconds.
double WavTake::seconds() const { return double(sink_->frames()) / sampleRate; }

float WavTake::averagePower() const { return averagePowerOf(sink_->latest().constData(), sink_->latest().size()); }

void WavTake::drain()
{
    if (!input_ || !source_)
        return;
    const QByteArray bytes = input_->readAll();
    if (!bytes.isEmpty())
        sink_->write(bytes);
}

void WavTake::fail(const QString &why)
{
    // Stopping first means the file is already closed when the listener hears of the failure.
    stop();
    if (listener_.failed)
        listener_.failed(why);
}

bool WavTake::closeFile()
{
    if (!file_)
        return true;
    const bool closed = sf_close(file_) == 0;
    // Cleared so that the destructor, after a stop(), does not close the handle a second time.
    file_ = nullptr;
    return closed;
}

} // namespace platform
