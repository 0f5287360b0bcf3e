#pragma once

#include "platform/core/AudioModule.h"

// The tour's sound: a microphone that "hears" a voice rising and falling, and a playback of
// it, so the recorder's looks can be shown without a sound card. Without inputs it stands for
// a machine that has no microphone.
class TourMicrophone : public platform::AudioModule {
public:
    QStringList inputs{QStringLiteral("Tour microphone")};
    // A microphone that will not start.
    bool refuse = false;

    // The microphone of the recording under way goes away in the middle of the note.
    void failRecording();

    QStringList audioInputs() override { return inputs; }
    platform::AudioTake *record(const QString &path, platform::AudioRunListener listener, QString *why) override;
    platform::AudioPlayback *play(const QString &path, platform::AudioRunListener listener, QString *why) override;

private:
    platform::AudioRunListener live_;
};
