#pragma once

#include <QString>

#include <string>

class QProcess;
class QTemporaryDir;

// A private PulseAudio server for tests of real sound: its microphone ("microphone") hears
// what paplay plays into the null sink "line", and what the app plays goes to the null sink
// "speakers". The server's address is put into this process's environment, so the app's
// sound input and output find it. Phrases are spoken into files by espeak-ng.
class PrivatePulseAudio {
public:
    PrivatePulseAudio() = default;
    ~PrivatePulseAudio();
    PrivatePulseAudio(const PrivatePulseAudio &) = delete;
    PrivatePulseAudio &operator=(const PrivatePulseAudio &) = delete;

    // Starts the server; false with skipReason when the tools are missing or it did not start.
    bool start();
    std::string skipReason;

    // A WAV file (in the server's folder) of espeak-ng saying text; empty with skipReason set
    // when it could not speak.
    QString speak(const QString &name, const QString &text);
    // Plays a WAV file into the microphone, again and again until the process is killed, or
    // once. A null sink hands its sound on in blocks as long as its players allow: short ones,
    // or a recording of two seconds could get a single block.
    QProcess *feed(const QString &wav, bool repeat = true) const;

private:
    QTemporaryDir *folder_ = nullptr;
    QProcess *server_ = nullptr;
    QString paplay_;
    QString espeak_;
};
