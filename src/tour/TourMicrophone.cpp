/*
 * Imitates sound input and output with made-up values. Levels come from a counter kept in each
 * take or playback and the times are constants, so the same sequence of reads gives the same
 * values on every run. record keeps the listener it is given, and failRecording reports a failure
 * through it.
 */
#include "TourMicrophone.h"

#include <QFile>

#include <cmath>

namespace {

// A voice around -8 dB, read a little further on at each look.
float voiceLevel(int &reads)
{
    ++reads;
    // The result stays between -14 and -8. The first read takes sin(0.7), about 0.644, and gives
    // about -11.9.
    return -8.0f - float(6 * std::abs(std::sin(reads * 0.7)));
}

class TourTake : public platform::AudioTake {
public:
    explicit TourTake(const QString &path)
    {
        QFile file(path);
        // These four bytes are all that is written; if the file cannot be opened, the take carries
        // on without it.
        if (file.open(QIODevice::WriteOnly))
            file.write("RIFF");
    }
    bool isRecording() const override { return recording_; }
    void pause() override { recording_ = false; }
    void resume() override { recording_ = true; }
    // The assignment yields false, so this clears the flag and returns true in one step.
    bool stop() override { return !(recording_ = false); }
    double seconds() const override { return 72.4; }
    float averagePower() const override { return voiceLevel(reads_); }

private:
    bool recording_ = true;
    // Mutable because averagePower is const, yet each read has to move the level on.
    mutable int reads_ = 0;
};

class TourPlayback : public platform::AudioPlayback {
public:
    bool isPlaying() const override { return true; }
    double seconds() const override { return 31.2; }
    float averagePower() const override { return voiceLevel(reads_) - 4; }

private:
    mutable int reads_ = 0;
};

} // namespace

platform::AudioTake *TourMicrophone::record(const QString &path, platform::AudioRunListener listener, QString *why)
{
    if (refuse) {
        if (why)
            *why = QStringLiteral("the tour's microphone refuses");
        return nullptr;
    }
    live_ = std::move(listener);
    return new TourTake(path);
}

void TourMicrophone::failRecording()
{
    if (live_.failed)
        live_.failed(QStringLiteral("the tour's microphone was unplugged"));
}

platform::AudioPlayback *TourMicrophone::play(const QString &, platform::AudioRunListener, QString *)
{
    return new TourPlayback;
}
