// The list of choices in its sheet (the request's actions) and the voice recorder's panel in
// each of its states, fed as a recording would feed it.
#include "ScreenTour.h"
#include "ScreenTourSupport.h"

#include "attachments/AudioMeterTick.h"
#include "attachments/AudioRecorder.h"
#include "details/Details.h"
#include "platform/core/ManualClock.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "ui/AttachmentPopUp.h"

#include <cmath>

using namespace tour;

void ScreenTour::requestActionsSheet(Details *screen)
{
    // The actions button of the request's bar, as a tap on it.
    if (platform::BarButtonItem *actions = screen->navigationItem()->rightBarButtonItem())
        actions->trigger();
    const auto sheet = [this] { return platform::AlertController::topAlert(window()); };
    if (waitFor([sheet] { return sheet() && qobject_cast<AttachmentPopUp *>(sheet()->contentViewController()); }, 3000))
        shoot(QStringLiteral("Request actions"), QStringLiteral("the actions in their sheet"));
    answerTopAlert();
}

void ScreenTour::recorderViews(platform::ViewController *presenter)
{
    using State = AudioRecorder::State;
    struct Stop {
        const char *state;
        QList<State> looks;
        // Tenths of a second of sound fed before the picture, with the level in decibels.
        int tenths;
        float power;
    };
    const QList<Stop> stops = {
        {"ready", {State::Ready}, 0, 0},
        {"recording", {State::Recording}, 72, -6},
        {"recording paused", {State::Recording, State::RecordingPaused}, 0, 0},
        {"stopped", {State::Recording, State::Stopped}, 0, 0},
        {"ended by the recorder", {State::Recording, State::EndedByRecorder}, 0, 0},
        {"playing", {State::Recording, State::Stopped, State::Playing}, 31, -12},
        {"not playing", {State::Recording, State::Stopped, State::Playing, State::NotPlaying}, 0, 0},
    };
    platform::ManualClock clock;
    for (const Stop &stop : stops) {
        auto *alert = new platform::AlertController(text("voiceRecord"), QString());
        auto *recorder = new AudioRecorder;
        recorder->setMinimumWidth(260);
        alert->setContentWidget(recorder);
        alert->addAction(text("cancel"), platform::AlertAction::Style::Cancel);
        for (State look : stop.looks)
            recorder->applyLook(look);
        AudioMeterTick tick(clock, recorder);
        int fed = 0;
        const float power = stop.power;
        tick.start([&fed, power] {
            ++fed;
            // A voice rises and falls around its level.
            return AudioMeterTick::Reading{fed / 10.0, power - float(6 * std::abs(std::sin(fed * 0.7)))};
        });
        clock.advance(qint64(stop.tenths) * AudioMeterTick::intervalMs);
        tick.stop();
        presenter->present(alert, false);
        shoot(QStringLiteral("Voice recorder"), QString::fromLatin1(stop.state));
        answerTopAlert();
    }
}
