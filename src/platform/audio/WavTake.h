#pragma once

#include "platform/core/AudioModule.h"

#include <QAudioFormat>
#include <QObject>

#include <memory>

class QAudioSource;
class QIODevice;
typedef struct sf_private_tag SNDFILE;

namespace platform {

class WavSink;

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
    void drain();
    void fail(const QString &why);
    bool closeFile();

    SNDFILE *file_;
    AudioRunListener listener_;
    WavSink *sink_;
    std::unique_ptr<QAudioSource> source_;
    QIODevice *input_ = nullptr;
    bool paused_ = false;
};

} // namespace platform
