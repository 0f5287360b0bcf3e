#include "MediaSamples.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

#include <cmath>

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

bool MediaSamples::writeWavTone(const QString &path, int sampleRate, double seconds)
{
    const int samples = int(sampleRate * seconds);
    QByteArray data(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(qint16(8000 * std::sin(2 * M_PI * 440 * i / sampleRate)), data.data() + 2 * i);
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
    return jpeg.left(2) + app1 + jpeg.mid(2);
}
