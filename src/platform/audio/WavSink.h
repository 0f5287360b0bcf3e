#pragma once

#include <QIODevice>
#include <QVector>

#include <functional>

typedef struct sf_private_tag SNDFILE;

namespace platform {

// Where the sound input writes what it hears: 16-bit samples into an open WAV file, the
// latest tenth of a second kept for the level. Writes while paused are taken and dropped.
class WavSink final : public QIODevice {
    Q_OBJECT
public:
    WavSink(SNDFILE *file, int sampleRate, QObject *parent = nullptr);

    bool paused = false;
    qint64 frames() const { return frames_; }
    bool writeFailed() const { return writeFailed_; }
    const QVector<qint16> &latest() const { return latest_; }
    // The file is closed by its owner; nothing is written after this.
    void detach() { file_ = nullptr; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override;

private:
    SNDFILE *file_;
    int sampleRate_;
    qint64 frames_ = 0;
    QVector<qint16> latest_;
    QByteArray odd_;   // half a sample left over from the last write
    bool writeFailed_ = false;
};

} // namespace platform
