/*
 * Passes incoming sound bytes to the WAV file as whole samples, while counting them and keeping
 * the newest for the level. A failed write is only remembered, and the full length is still
 * reported as taken.
 */
#include "platform/audio/WavSink.h"

#include <sndfile.h>

#include <algorithm>

namespace platform {

WavSink::WavSink(SNDFILE *file, int sampleRate, QObject *parent) : QIODevice(parent), file_(file), sampleRate_(sampleRate)
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 WavSink::writeData(const char *data, qint64 length)
{
    if (paused || !file_)
        return length;
    QByteArray bytes = odd_ + QByteArray::fromRawData(data, length);
    const qsizetype count = bytes.size() / qsizetype(sizeof(qint16));
    // Five bytes give two samples and leave one byte, which goes in front of the next write.
    odd_ = bytes.mid(count * qsizetype(sizeof(qint16)));
    if (count == 0)
        return length;
    bytes.detach();
    const auto *samples = reinterpret_cast<const qint16 *>(bytes.constData());
    if (sf_write_short(file_, samples, count) != count)
        writeFailed_ = true;
    frames_ += count;
    const qsizetype keep = std::min<qsizetype>(count, sampleRate_ / 10);
    latest_ = QVector<qint16>(samples + (count - keep), samples + count);
    return length;
}

} // namespace platform
