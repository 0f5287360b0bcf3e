// The speech button in a small host panel of its own (no screen of the app places it): idle,
// held and recording with its waveform, transcribing, and the transcript handed back.
#include "ScreenTour.h"
#include "ScreenTourSupport.h"

#include "TourMicrophone.h"
#include "attachments/SFButton.h"
#include "platform/core/AudioDevices.h"
#include "platform/core/SpeechEngines.h"
#include "platform/core/SpeechModule.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/Style.h"

#include <QFile>
#include <QLabel>
#include <QVBoxLayout>

#include <semaphore>

using namespace tour;

namespace {

// A recogniser that hears the same phrase every time, once the tour lets it answer: the
// transcribing look stays on screen until its picture is taken.
class TourSpeech : public platform::SpeechModule, public platform::SpeechDecoder {
public:
    std::binary_semaphore answer{0};

    bool hasModel(const QLocale &) override { return true; }
    platform::SpeechDecoder *decoder(const QLocale &, QString *) override { return new Forward(this); }
    bool transcribe(const QString &, const QStringList &, QString *transcript, QString *) override
    {
        answer.acquire();
        *transcript = QStringLiteral("printer not working");
        return true;
    }

private:
    // The recogniser owns what decoder() gives it; the tour keeps the one that answers.
    class Forward : public platform::SpeechDecoder {
    public:
        explicit Forward(TourSpeech *to) : to_(to) {}
        bool transcribe(const QString &path, const QStringList &phrases, QString *transcript, QString *why) override
        {
            return to_->transcribe(path, phrases, transcript, why);
        }

    private:
        TourSpeech *to_;
    };
};

} // namespace

void ScreenTour::speechButton(platform::ViewController *presenter)
{
    TourMicrophone microphone;
    TourSpeech speech;
    platform::AudioDevices::setShared(&microphone);
    platform::SpeechEngines::setShared(&speech);

    auto *panel = new QWidget;
    panel->setMinimumWidth(260);
    auto *layout = new QVBoxLayout(panel);
    layout->setSpacing(12);
    auto *transcript = new QLabel;
    transcript->setWordWrap(true);
    transcript->setAlignment(Qt::AlignCenter);
    transcript->setAccessibleName(text("speechTranscript"));
    platform::Style::setRole(transcript, platform::Style::Role::Subtitle);
    auto *waveform = new SFWaveformView;
    waveform->waveColor = platform::NamedColors::color(QStringLiteral("MainColor"));
    waveform->setFixedHeight(70);
    platform::Accessibility::setDecorative(waveform);
    auto *button = new SFButton;
    // The spinner turns over the button while the recording is transcribed.
    auto *indicator = new platform::ActivityIndicator(button);
    indicator->setIndicatorSize(56);
    indicator->setColor(Qt::white);
    button->setFixedSize(64, 64);
    button->setProperty("cornerRadius", 32.0);
    button->defaultColor = platform::NamedColors::color(QStringLiteral("MainColor"));
    button->setFont(platform::IconGlyphs::fontFor(QStringLiteral("record"), 28));
    button->setText(platform::IconGlyphs::text(QStringLiteral("record")));
    // The size is the style sheet's too, or the sheet of push buttons sizes it.
    button->setStyleSheet(QStringLiteral("QPushButton { min-width: 64px; max-width: 64px; min-height: 64px; max-height: 64px;"
                                         " padding: 0; border: none; color: white; font-size: 28px; }"));
    button->shouldSound = false;
    button->setWaveformView(waveform);
    button->setActivityIndicatorView(indicator);
    button->resultHandler = [transcript](const QUrl &url, const std::optional<platform::SpeechRecognitionResult> &result) {
        QFile::remove(url.toLocalFile());
        if (result)
            transcript->setText(result->bestTranscription);
    };
    layout->addWidget(transcript);
    layout->addWidget(waveform);
    layout->addWidget(button, 0, Qt::AlignHCenter);

    auto *alert = new platform::AlertController(text("holdToTalk"), QString());
    alert->setContentWidget(panel);
    alert->addAction(text("cancel"), platform::AlertAction::Style::Cancel);
    presenter->present(alert, false);
    settle();
    shoot(QStringLiteral("Speech button"), QStringLiteral("idle"));

    QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    settle(400);
    shoot(QStringLiteral("Speech button"), QStringLiteral("recording with its waveform"));

    QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
    settle();
    shoot(QStringLiteral("Speech button"), QStringLiteral("recognising"));

    speech.answer.release();
    waitFor([transcript] { return !transcript->text().isEmpty(); }, 3000);
    settle();
    shoot(QStringLiteral("Speech button"), QStringLiteral("transcribed"));
    answerTopAlert();
    settle();
    platform::SpeechEngines::setShared(nullptr);
    platform::AudioDevices::setShared(nullptr);
}
