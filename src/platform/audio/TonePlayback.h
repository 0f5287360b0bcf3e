#pragma once

#include "platform/core/AudioModule.h"

#include <QObject>

#include <memory>

class QSoundEffect;

namespace platform {

// A short signal sound played by a sound effect, which starts with the least delay. Its level
// is not measured: nothing shows it.
class TonePlayback final : public QObject, public AudioPlayback {
    Q_OBJECT
public:
    // Null with why when the output cannot be had; the sound's loading failing later is
    // reported to failed.
    static TonePlayback *start(const QUrl &source, AudioRunListener listener, QString *why);
    ~TonePlayback() override;

    bool isPlaying() const override;
    double seconds() const override { return 0; }
    float averagePower() const override { return -160.0f; }

private:
    explicit TonePlayback(AudioRunListener listener);
    void statusChanged();
    void playingChanged();

    AudioRunListener listener_;
    std::unique_ptr<QSoundEffect> effect_;
    bool started_ = false;
    bool ended_ = false;
};

} // namespace platform
