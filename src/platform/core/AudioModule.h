#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtPlugin>

#include <functional>

namespace platform {

// What a running recording or playback reports, on the thread that started it, until the
// run is deleted.
struct AudioRunListener {
    // The device failed or went away; the run has stopped (a recording's file is closed).
    std::function<void(const QString &why)> failed;
    // A playback reached the end of its file.
    std::function<void()> finished;
};

// A voice recording into one WAV file: 16 kHz, one channel, 16 bit. Deleting it stops it and
// closes the file.
class AudioTake {
public:
    virtual ~AudioTake() = default;
    virtual bool isRecording() const = 0;
    // Pausing keeps the file open; resuming goes on writing into it.
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Ends the recording and closes the file; false when the file could not be finished.
    virtual bool stop() = 0;
    // The sound recorded so far.
    virtual double seconds() const = 0;
    // The average power of the latest samples recorded, in decibels (0 is full scale).
    virtual float averagePower() const = 0;
};

// One playback of a sound file from its start. Deleting it stops it.
class AudioPlayback {
public:
    virtual ~AudioPlayback() = default;
    virtual bool isPlaying() const = 0;
    // The position reached.
    virtual double seconds() const = 0;
    // The average power of the latest samples played, in decibels.
    virtual float averagePower() const = 0;
};

// The entry of the audio module: the microphone and the speakers through Qt Multimedia, the
// files through libsndfile. Only this header is shared by the app and the module.
class AudioModule {
public:
    virtual ~AudioModule() = default;
    // The names of the sound inputs the desktop offers; empty without a microphone.
    virtual QStringList audioInputs() = 0;
    // Starts recording from the default input into path; null when it cannot start, with the
    // reason in why.
    virtual AudioTake *record(const QString &path, AudioRunListener listener, QString *why) = 0;
    // Plays the sound file at path on the default output; null when it cannot.
    virtual AudioPlayback *play(const QString &path, AudioRunListener listener, QString *why) = 0;
    // Plays a short sound (a WAV file or resource, as "qrc:/sounds/x.wav") at once, as a
    // signal to the user; finished comes when it has been heard. Null when it cannot play
    // (a desktop without tones: the default).
    virtual AudioPlayback *playTone(const QUrl &source, AudioRunListener listener, QString *why)
    {
        Q_UNUSED(source);
        Q_UNUSED(listener);
        if (why)
            *why = QStringLiteral("no tones are played");
        return nullptr;
    }
};

} // namespace platform

#define KelvaronAudioModule_iid "org.kelvaron.platform.AudioModule/1"
Q_DECLARE_INTERFACE(platform::AudioModule, KelvaronAudioModule_iid)
