#pragma once

#include "platform/core/AudioModule.h"

#include <QAudioFormat>
#include <QObject>
#include <QVector>

#include <memory>

class QAudioSource;
class QIODevice;
typedef struct sf_private_tag SNDFILE;

namespace platform {

// A recording of the default input, written as it arrives into a WAV file by libsndfile.
class WavTake final : public QObject, public AudioTake {
    Q_OBJECT
public:
    static constexpr int sampleRate = 16000;

    // Opens the file and starts the input; null with why when either fails.
    static WavTake *start(const QString &path, AudioRunListener listener, QString *why);
    ~WavTake() override;

    bool isRecording() const override;
    void pause() override;
    void resume() override;
    bool stop() override;
    double seconds() const override;
    float averagePower() const override;

private:
    WavTake(SNDFILE *file, AudioRunListener listener);
    void readAvailable();
    void fail(const QString &why);
    bool closeFile();

    SNDFILE *file_;
    AudioRunListener listener_;
    std::unique_ptr<QAudioSource> source_;
    QIODevice *input_ = nullptr;
    qint64 frames_ = 0;
    // The latest tenth of a second recorded, for the level.
    QVector<qint16> latest_;
    bool paused_ = false;
    bool writeFailed_ = false;
};

} // namespace platform
