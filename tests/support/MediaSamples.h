#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Small media files made on the spot, so tests need no sample files: a raw video clip
// (YUV4MPEG2, which the media libraries read as is), a clip with sound (AVI), a tone as
// WAV, and a JPEG with an EXIF orientation.
class MediaSamples {
public:
    // A clip of frames x (width x height) pictures at fps, a bar moving across it.
    static bool writeY4mClip(const QString &path, int width, int height, int fps, int frames);
    // The same clip with a mono 16-bit tone beside it, as an uncompressed AVI (as cameras
    // write them: pictures and sound interleaved).
    static bool writeAviClip(const QString &path, int width, int height, int fps, int frames, int sampleRate);
    // A mono 16-bit tone of 440 Hz.
    static bool writeWavTone(const QString &path, int sampleRate, double seconds);
    // image as JPEG with an EXIF block whose orientation tag is orientation (1 to 8).
    static QByteArray jpegWithOrientation(const QImage &image, int orientation);
};
