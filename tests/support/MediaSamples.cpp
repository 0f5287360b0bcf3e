/*
 * Writes small test media byte by byte, without a media library for video or sound. The two clip
 * writers draw the same picture, a bright bar on a dark ground that moves right with each frame,
 * and the AVI and WAV writers share one tone formula. The AVI is built in memory from the inside
 * out, because each RIFF chunk states the size of what it holds. Only the JPEG starts from an
 * encoder, Qt's own, and gets its orientation block inserted afterwards.
 */
#include "MediaSamples.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

#include <cmath>

// Each frame is a FRAME line, then a full-size luma plane and two chroma planes of half the width
// and height. Width and height should be even, so that the halves come out whole.
bool MediaSamples::writeY4mClip(const QString &path, int width, int height, int fps, int frames)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QStringLiteral("YUV4MPEG2 W%1 H%2 F%3:1 Ip A1:1 C420jpeg\n").arg(width).arg(height).arg(fps).toLatin1());
    const int chroma = (width / 2) * (height / 2);
    for (int f = 0; f < frames; ++f) {
        file.write("FRAME\n");
        QByteArray luma(width * height, char(40));
        // The bar's left edge: with a width of 320 and 10 frames, frame 5 gives 160 and the bar
        // covers columns 160 to 199. In frame 9 it starts at 288 and is cut off at the right edge.
        const int bar = (f * width / std::max(1, frames)) % width;
        for (int y = 0; y < height; ++y)
            for (int x = bar; x < std::min(width, bar + width / 8); ++x)
                luma[y * width + x] = char(220);
        file.write(luma);
        file.write(QByteArray(chroma, char(128)));
        file.write(QByteArray(chroma, char(160)));
    }
    return file.flush();
}

namespace {

// RIFF parts: little-endian numbers, four-character codes and chunks padded to even sizes.
void putU32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}
void putU16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}
// The size field counts the data without the padding byte: 5 bytes of data give a size of 5 but 14
// bytes in all. A reader skips the padding by itself, so counting it would misplace the next
// chunk.
QByteArray chunk(const char *fourcc, const QByteArray &data)
{
    QByteArray out(fourcc, 4);
    putU32(out, quint32(data.size()));
    out.append(data);
    if (data.size() % 2)
        out.append('\0');
    return out;
}
// The list's four-character type is part of its data and so counts in its size.
QByteArray list(const char *type, const QByteArray &data) { return chunk("LIST", QByteArray(type, 4) + data); }

// The peak of 8000 stays well inside the 16-bit range. The sum is done in double, so a large i
// does not overflow.
qint16 toneSample(int i, int sampleRate) { return qint16(8000 * std::sin(2 * M_PI * 440 * i / sampleRate)); }

} // namespace

bool MediaSamples::writeAviClip(const QString &path, int width, int height, int fps, int frames, int sampleRate)
{
    // Bitmap rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and gets 16.
    const int stride = (width * 3 + 3) & ~3;
    const int frameBytes = stride * height;
    // Whole samples only: 44100 at 25 fps gives 1764, while at 24 fps the half sample of 1837.5 is
    // dropped. fps must not be zero.
    const int samplesPerFrame = sampleRate / fps;

    QByteArray avih;
    // Microseconds per frame, 40000 at 25 fps.
    putU32(avih, quint32(1000000 / fps));
    putU32(avih, quint32(frameBytes * fps + sampleRate * 2));
    putU32(avih, 0);
    putU32(avih, 0);   // no index: the reader scans the chunks
    putU32(avih, quint32(frames));
    putU32(avih, 0);
    // The number of streams, which must match the two strl lists below.
    putU32(avih, 2);
    putU32(avih, quint32(frameBytes));
    putU32(avih, quint32(width));
    putU32(avih, quint32(height));
    for (int i = 0; i < 4; ++i)
        putU32(avih, 0);

    // A stream's speed is rate divided by scale. Pictures use fps over 1; sound uses sampleRate *
    // 2 over 2, which is bytes per second over bytes per sample. A sampleSize of 0 says that each
    // chunk is one unit, as a picture is.
    const auto streamHeader = [](const char *type, quint32 scale, quint32 rate, quint32 length, quint32 buffer,
                                 quint32 sampleSize, int w, int h) {
        QByteArray strh(type, 4);
        putU32(strh, 0);   // handler
        putU32(strh, 0);   // flags
        putU16(strh, 0);
        putU16(strh, 0);
        putU32(strh, 0);
        putU32(strh, scale);
        putU32(strh, rate);
        putU32(strh, 0);
        putU32(strh, length);
        putU32(strh, buffer);
        putU32(strh, 0xFFFFFFFF);
        putU32(strh, sampleSize);
        putU16(strh, 0);
        putU16(strh, 0);
        putU16(strh, quint16(w));
        putU16(strh, quint16(h));
        return strh;
    };
    QByteArray bitmap;
    putU32(bitmap, 40);
    putU32(bitmap, quint32(width));
    putU32(bitmap, quint32(height));   // bottom-up rows
    putU16(bitmap, 1);
    putU16(bitmap, 24);
    putU32(bitmap, 0);   // uncompressed
    putU32(bitmap, quint32(frameBytes));
    for (int i = 0; i < 4; ++i)
        putU32(bitmap, 0);
    // The format of the sound: one channel, samples per second, bytes per second, then 2 bytes and
    // 16 bits per sample. These must agree with the auds stream header and with toneSample().
    QByteArray wave;
    putU16(wave, 1);   // PCM
    putU16(wave, 1);
    putU32(wave, quint32(sampleRate));
    putU32(wave, quint32(sampleRate * 2));
    putU16(wave, 2);
    putU16(wave, 16);
    putU16(wave, 0);

    const QByteArray header =
        list("hdrl", chunk("avih", avih)
                         + list("strl", chunk("strh", streamHeader("vids", 1, quint32(fps), quint32(frames),
                                                                   quint32(frameBytes), 0, width, height))
                                            + chunk("strf", bitmap))
                         + list("strl", chunk("strh", streamHeader("auds", 2, quint32(sampleRate * 2),
                                                                   quint32(samplesPerFrame * frames),
                                                                   quint32(samplesPerFrame * 2), 2, 0, 0))
                                            + chunk("strf", wave)));
    // Each frame's picture is followed by the sound that plays during it. The digits in 00db and
    // 01wb are the stream numbers, in the order of the strl lists in the header.
    QByteArray movi;
    for (int f = 0; f < frames; ++f) {
        QByteArray picture(frameBytes, char(40));
        const int bar = (f * width / std::max(1, frames)) % width;
        for (int y = 0; y < height; ++y)
            for (int x = bar; x < std::min(width, bar + width / 8); ++x)
                for (int k = 0; k < 3; ++k)
                    picture[y * stride + 3 * x + k] = char(220);
        movi += chunk("00db", picture);
        QByteArray sound(samplesPerFrame * 2, Qt::Uninitialized);
        // The sample index runs on from the start of the clip, so the wave does not jump where one
        // chunk ends and the next begins.
        for (int i = 0; i < samplesPerFrame; ++i)
            qToLittleEndian<qint16>(toneSample(f * samplesPerFrame + i, sampleRate), sound.data() + 2 * i);
        movi += chunk("01wb", sound);
    }
    const QByteArray body = QByteArray("AVI ") + header + list("movi", movi);
    QByteArray riff("RIFF");
    putU32(riff, quint32(body.size()));
    QFile file(path);
    // A short write counts as a failure too, since the written size has to match.
    return file.open(QIODevice::WriteOnly) && file.write(riff + body) == riff.size() + body.size();
}

bool MediaSamples::writeWavTone(const QString &path, int sampleRate, double seconds)
{
    const int samples = int(sampleRate * seconds);
    QByteArray data(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(toneSample(i, sampleRate), data.data() + 2 * i);
    QByteArray header;
    const auto u32 = [&header](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        header.append(b, 4);
    };
    const auto u16 = [&header](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        header.append(b, 2);
    };
    header.append("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data chunk's head make 36. The data is always even in length, so it needs no padding.
    u32(quint32(36 + data.size()));
    header.append("WAVEfmt ");
    u32(16);
    u16(1);   // PCM
    u16(1);   // mono
    u32(quint32(sampleRate));
    u32(quint32(sampleRate * 2));
    u16(2);
    u16(16);
    header.append("data");
    u32(quint32(data.size()));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(header) == header.size() && file.write(data) == data.size();
}

// Returns an empty array when Qt cannot encode the image.
QByteArray MediaSamples::jpegWithOrientation(const QImage &image, int orientation)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", 100))
        return {};
    // APP1 "Exif": a big-endian TIFF header and one IFD holding only Orientation (0x0112).
    const QByteArray app1 = QByteArray::fromHex("FFE10022"
                                                "457869660000"
                                                "4D4D002A00000008"
                                                "0001"
                                                "011200030000000100")
                            + char(orientation) + QByteArray::fromHex("0000" "00000000");
    // The block goes right after the two-byte start marker. Its stated length of 0x22 is 34: 2 for
    // the length, 6 for the Exif mark, 8 for the TIFF header, 2 for the entry count, 12 for the
    // entry and 4 for the next-IFD offset. The orientation is the low byte of a big-endian 16-bit
    // value, so 6 is stored as 00 06.
    return jpeg.left(2) + app1 + jpeg.mid(2);
}
