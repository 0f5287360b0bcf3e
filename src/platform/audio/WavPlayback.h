#pragma once

#include "platform/core/AudioModule.h"

#include <QBuffer>
#include <QObject>
#include <QVector>

#include <memory>

class QAudioSink;

namespace platform {

// One playback of a sound file: libsndfile reads its samples, the default output plays them,
// so the level is taken from the very samples being played.
class WavPlayback final : public QObject, public AudioPlayback {
    Q_OBJECT
public:
    // Reads the file and starts the output; null with why when either fails.
    static WavPlayback *start(const QString &path, AudioRunListener listener, QString *why);
    ~WavPlayback() override;

    bool isPlaying() const override;
    double seconds() const override;
    float averagePower() const override;

private:
    explicit WavPlayback(AudioRunListener listener);

    AudioRunListener listener_;
    QVector<qint16> samples_;
    int rate_ = 0;
    int channels_ = 1;
    QBuffer buffer_;
    std::unique_ptr<QAudioSink> sink_;
    bool playing_ = false;
};

} // namespace platform
