#pragma once

#include "attachments/AudioRecorder.h"
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class AudioMeterTick;

namespace platform {
class AlertController;
class AudioPlayback;
class AudioTake;
} // namespace platform

// The voice recorder shown inside the voice sheet: one note recorded into a WAV file of the
// app's temporary folder (pause and resume go on in the same file), listened to from its
// start, deleted after a question. Its panel is an AudioRecorder; the sound comes from the
// audio module.
//
// The file belongs to the pop-up until the sheet's "Add" hands it on: a confirmed delete, or
// a sheet closed without "Add", removes it (and only it). A tap beside the sheet or Escape
// asks before a recording goes; a microphone that fails in the middle of a note leaves what
// it recorded, ready to be heard, deleted or added.
class RecorderPopUp : public platform::ViewController {
    Q_OBJECT
public:
    // Called with the recording's file when a recording is stopped, with none when it is
    // deleted.
    using Record = std::function<void(const std::optional<QUrl> &url)>;
    using Completion = std::function<void(const std::optional<QUrl> &url)>;

    explicit RecorderPopUp(Record record = {}, QObject *parent = nullptr);
    ~RecorderPopUp() override;

    // Makes a recorder the content of alert and adds its "Add", disabled until a recording
    // exists; "Add" calls completion with the recording once the alert has gone.
    static RecorderPopUp *setRecorderPopUp(platform::AlertController *alert, Completion completion);

    AudioRecorder *fieldView() const { return fieldView_; }
    AudioRecorder::State state() const { return state_; }
    // The file being recorded or kept; empty before the first recording.
    QUrl soundFileURL() const { return soundFileURL_; }
    // The file is someone else's now: it stays when the pop-up goes.
    void handOver() { handedOver_ = true; }
    // Whether a recording would be lost if the sheet went now.
    bool holdsRecording() const;
    // A sheet about to go without "Add": true when nothing would be lost; otherwise a running
    // recording pauses, the user is asked, and discard runs only when the user agrees.
    bool mayDiscard(std::function<void()> discard);

    // The recording's file name: the time as "yyyy-MM-dd_a_HH-mm-ss" (the day period in the
    // user's language), "_", the app's display name with "-" for each blank, ".wav".
    static QString recordingFileName(const QDateTime &time, const QString &displayName);

    // The panel's buttons.
    void recordPlay();
    void stop();
    void play();
    void deleteRecord();

protected:
    QWidget *loadView() override;
    void viewWillDisappear(bool animated) override;

private:
    void show(AudioRecorder::State state);
    void startMeter();
    void refuseRecording();
    void recordingFailed();
    void unfinished();
    void removeRecording();
    QString newRecordingPath() const;

    Record record_;
    AudioRecorder *fieldView_ = nullptr;
    AudioRecorder::State state_ = AudioRecorder::State::Ready;
    std::unique_ptr<platform::AudioTake> recorder_;
    std::unique_ptr<platform::AudioPlayback> player_;
    std::unique_ptr<AudioMeterTick> meterTimer_;
    QUrl soundFileURL_;
    bool handedOver_ = false;
};
