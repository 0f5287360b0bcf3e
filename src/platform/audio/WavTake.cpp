#include "platform/audio/WavTake.h"

#include "platform/audio/SampleLevel.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QFile>
#include <QMediaDevices>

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
    take->input_ = take->source_->start();
    if (!take->input_ || take->source_->error() != QAudio::NoError) {
        if (why)
            *why = QStringLiteral("the sound input did not start (error %1)").arg(int(take->source_->error()));
        delete take;
        QFile::remove(path);
        return nullptr;
    }
    connect(take->input_, &QIODevice::readyRead, take, &WavTake::readAvailable);
    connect(take->source_.get(), &QAudioSource::stateChanged, take, [take](QAudio::State state) {
        if (state == QAudio::StoppedState && take->source_ && take->source_->error() != QAudio::NoError)
            take->fail(QStringLiteral("the sound input failed (error %1)").arg(int(take->source_->error())));
    });
    return take;
}

WavTake::WavTake(SNDFILE *file, AudioRunListener listener) : file_(file), listener_(std::move(listener)) {}

WavTake::~WavTake()
{
    if (source_) {
        source_->disconnect(this);
        source_->stop();
    }
    closeFile();
}

bool WavTake::isRecording() const { return source_ && input_ && !paused_; }

void WavTake::pause()
{
    if (!isRecording())
        return;
    readAvailable();
    paused_ = true;
    source_->suspend();
}

void WavTake::resume()
{
    if (!source_ || !paused_)
        return;
    paused_ = false;
    source_->resume();
}

bool WavTake::stop()
{
    if (source_) {
        if (!paused_)
            readAvailable();
        source_->disconnect(this);
        source_->stop();
        source_.reset();
        input_ = nullptr;
    }
    paused_ = false;
    return closeFile() && !writeFailed_;
}

double WavTake::seconds() const { return double(frames_) / sampleRate; }

float WavTake::averagePower() const { return averagePowerOf(latest_.constData(), latest_.size()); }

void WavTake::readAvailable()
{
    if (!input_ || !file_)
        return;
    const QByteArray bytes = input_->readAll();
    if (paused_)
        return;   // what arrives between the pause and the input's suspension is dropped
    const auto *samples = reinterpret_cast<const qint16 *>(bytes.constData());
    const qsizetype count = bytes.size() / qsizetype(sizeof(qint16));
    if (count == 0)
        return;
    if (sf_write_short(file_, samples, count) != count)
        writeFailed_ = true;
    frames_ += count;
    const qsizetype keep = std::min<qsizetype>(count, sampleRate / 10);
    latest_ = QVector<qint16>(samples + (count - keep), samples + count);
}

void WavTake::fail(const QString &why)
{
    stop();
    if (listener_.failed)
        listener_.failed(why);
}

bool WavTake::closeFile()
{
    if (!file_)
        return true;
    const bool closed = sf_close(file_) == 0;
    file_ = nullptr;
    return closed;
}

} // namespace platform
