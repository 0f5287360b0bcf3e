#pragma once

#include "attachments/SFButtonError.h"
#include "platform/core/SpeechRecognitionResult.h"
#include "platform/ui/ActivityIndicator.h"
#include "ui/SFWaveformView.h"

#include <QColor>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class AudioModule;
class AudioPlayback;
class AudioTake;
class Clock;
class DisplayLink;
class SpeechRecognizer;
} // namespace platform

class QVariantAnimation;

// A push-to-talk button for speech input: held down (or, in toggle mode, between two
// clicks) it records the microphone into a new WAV file of the app's temporary folder, with
// a tone at the start and the end and the host's waveform following the level; then it
// transcribes the recording and hands the host the file with the transcript, or a typed
// failure. It can play the latest recording back.
//
// Every recording has a file of its own, and the recordings are transcribed one after the
// other in the order they were made, each reported once. Reports run on queue (an object
// whose thread takes them; the button's own, the main thread, when unset), the result
// before the failure of the same recording.
class SFButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(double maxDuration MEMBER maxDuration)
    Q_PROPERTY(bool pushToTalk MEMBER pushToTalk)
    Q_PROPERTY(bool speechRecognition MEMBER speechRecognition)
    Q_PROPERTY(bool cancelOnDrag MEMBER cancelOnDrag)
    Q_PROPERTY(bool shouldHideWaveform MEMBER shouldHideWaveform)
    Q_PROPERTY(double animationDuration MEMBER animationDuration)
    // Kept for hosts that set it: a desktop has no vibration.
    Q_PROPERTY(bool shouldVibrate MEMBER shouldVibrate)
    Q_PROPERTY(bool shouldSound MEMBER shouldSound)
    Q_PROPERTY(SFWaveformView *waveformView READ waveformView WRITE setWaveformView)
    Q_PROPERTY(platform::ActivityIndicator *activityIndicatorView READ activityIndicatorView WRITE setActivityIndicatorView)
    Q_PROPERTY(QColor selectedColor MEMBER selectedColor)
    Q_PROPERTY(QColor highlightedColor MEMBER highlightedColor)
    Q_PROPERTY(QColor disabledColor MEMBER disabledColor)
    Q_PROPERTY(QColor defaultColor MEMBER defaultColor)
    Q_PROPERTY(double highlightedAlpha MEMBER highlightedAlpha)
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor)
    Q_PROPERTY(qreal borderWidth READ borderWidth WRITE setBorderWidth)

public:
    // The file of a recording and what was heard in it; no result when recognition did not
    // run or failed.
    using ResultHandler = std::function<void(const QUrl &url, const std::optional<platform::SpeechRecognitionResult> &result)>;
    using ErrorHandler = std::function<void(const std::optional<SFButtonError> &error)>;

    enum class State {
        Idle,
        Starting,    // the start tone plays; the recording begins when it ends
        Recording,
        Playing,
    };
    Q_ENUM(State)

    static constexpr const char *startTone = "qrc:/sounds/1113.wav";
    static constexpr const char *endTone = "qrc:/sounds/1114.wav";

    explicit SFButton(QWidget *parent = nullptr);
    ~SFButton() override;

    ResultHandler resultHandler;
    ErrorHandler errorHandler;
    double maxDuration = 60.0;
    QLocale locale;
    QPointer<QObject> queue;
    // Phrases the recogniser listens for, alone, when any are given.
    QStringList contextualStrings;
    // Kept for hosts that set it: the recogniser has no use for it.
    QString interactionIdentifier;
    bool pushToTalk = true;
    bool speechRecognition = true;
    bool cancelOnDrag = true;
    bool shouldHideWaveform = true;
    double animationDuration = 0.5;
    bool shouldVibrate = true;
    bool shouldSound = true;
    QColor selectedColor;
    QColor highlightedColor;
    QColor disabledColor;
    QColor defaultColor;
    double highlightedAlpha = 0.5;
    // A play control of the host's, given its play glyph back when a playback ends.
    QPointer<QPushButton> playButton;

    SFWaveformView *waveformView() const { return waveformView_; }
    void setWaveformView(SFWaveformView *view);
    platform::ActivityIndicator *activityIndicatorView() const { return activityIndicatorView_; }
    void setActivityIndicatorView(platform::ActivityIndicator *view);
    qreal cornerRadius() const;
    void setCornerRadius(qreal radius);
    QColor borderColor() const;
    void setBorderColor(const QColor &color);
    qreal borderWidth() const;
    void setBorderWidth(qreal width);

    State state() const { return state_; }
    bool isSelected() const { return selected_; }
    // Whether recordings wait for or undergo recognition.
    bool isRecognizing() const;
    // The latest recording's file; empty before the first.
    QUrl recordURL() const { return recordURL_; }
    // The background the rule picks now: the selected, highlighted or disabled colour when
    // set and in that state, else the default colour, dimmed to highlightedAlpha while
    // highlighted (pressed).
    QColor backgroundColor() const;

    // Plays the latest recording from its start, with the waveform following it when asked.
    void play(bool showsWaveform);
    // Stops a playback; the next play starts from the beginning.
    void pause();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void touchDown();
    void touchUpInside();
    void touchUpOutside();
    std::optional<QString> checkRecordPermission(platform::AudioModule *audio) const;
    void startRecording();
    bool stopRecording();
    void recordingFailed(const QString &why);
    void recordingEnded(const QString &path);
    void recognizeNext();
    void recognized(const QString &path, const platform::SpeechRecognitionResult &result);
    void recognitionFailed(const QString &path, const QString &why);
    void playbackEnded(const std::optional<QString> &failure);
    void updateLevel();
    void setWaveformVisible(bool visible, double duration);
    void setIndicatorRunning(bool running);
    void report(const std::optional<QUrl> &url, const std::optional<platform::SpeechRecognitionResult> &result,
                const std::optional<SFButtonError> &error);
    QString newRecordingPath() const;
    platform::Clock &clock() const;

    State state_ = State::Idle;
    bool selected_ = false;
    bool pressActive_ = false;
    QPointer<SFWaveformView> waveformView_;
    QPointer<platform::ActivityIndicator> activityIndicatorView_;
    std::unique_ptr<platform::AudioPlayback> tone_;
    std::unique_ptr<platform::AudioTake> take_;
    std::unique_ptr<platform::AudioPlayback> player_;
    QString takePath_;
    QUrl recordURL_;
    quint64 maxDurationTimer_ = 0;
    platform::DisplayLink *recorderLink_ = nullptr;
    platform::DisplayLink *playerLink_ = nullptr;
    QPointer<QVariantAnimation> fade_;
    platform::SpeechRecognizer *speechRecognizer_ = nullptr;
    QStringList pendingRecognitions_;
};
