// The attachment field's add menu (a sheet on a phone, a popover on a tablet) and the voice
// recorder it opens, through a recording to its name, with a microphone that fails or is
// missing.
#include "ScreenTour.h"
#include "ScreenTourSupport.h"

#include "TourFieldsScreen.h"
#include "TourMicrophone.h"
#include "attachments/AttachmentField.h"
#include "attachments/AudioRecorder.h"
#include "attachments/RecorderPopUp.h"
#include "platform/core/AudioDevices.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>

using namespace tour;

// Walks one attachment field through its add menu and then through its voice recorder, taking a
// shot of each state on the way. The field sits on a form screen of its own, and a scripted
// microphone stands in for the device's, so failures can be caused on demand. The recorder is
// asked for six times: played and deleted, discarded, broken off, handed over, refused, and with
// no input at all. Each round has to close its alerts before the next, because every step acts on
// whichever alert is on top.
void ScreenTour::addMenuViews(platform::ViewController *presenter)
{
    TourMicrophone microphone;
    // Installed before the field exists, so whatever asks for the shared audio devices during the
    // walk gets this microphone. It is a local object and must stay alive for as long as it is
    // shared.
    platform::AudioDevices::setShared(&microphone);

    TourFieldsScreen *screen = TourFieldsScreen::presentOver(presenter, text("create"));
    AttachmentField::Settings settings;
    settings.fieldId = QStringLiteral("attachment");
    auto field = std::make_shared<AttachmentField>(settings);
    field->currentVC = screen;
    screen->records().append(QList<FieldRecordList::Record>{field});
    field->installSelection([](const platform::Json &) {});
    settle(300);

    const auto topAlert = [this] { return platform::AlertController::topAlert(window()); };
    field->addAttachmentPressed();
    if (waitFor([topAlert] { return topAlert() != nullptr; }, 3000))
        shoot(QStringLiteral("Add menu"), QStringLiteral("the four sources"));
    answerTopAlert();

    // Null when no alert is up and also when the top alert holds something other than the
    // recorder. The waits below lean on that: an alert without a recorder means that a question or
    // message has taken the sheet's place on top.
    const auto recorder = [topAlert] {
        platform::AlertController *sheet = topAlert();
        return sheet ? qobject_cast<RecorderPopUp *>(sheet->contentViewController()) : nullptr;
    };
    field->showVoiceSheet();
    if (waitFor([recorder] { return recorder() != nullptr; }, 3000)) {
        RecorderPopUp *popUp = recorder();
        AudioRecorder *panel = popUp->fieldView();
        shoot(QStringLiteral("Voice recorder pop-up"), QStringLiteral("empty"));
        panel->buttonRecord->click();
        settle(600);
        shoot(QStringLiteral("Voice recorder pop-up"), QStringLiteral("recording"));
        panel->buttonStop->click();
        shoot(QStringLiteral("Voice recorder pop-up"), QStringLiteral("recorded"));
        panel->buttonPlay->click();
        settle(600);
        shoot(QStringLiteral("Voice recorder pop-up"), QStringLiteral("playing"));
        panel->buttonDelete->click();
        // Waiting for an alert alone would succeed at once, since the recorder's own sheet is one.
        // The second condition holds the shot back until the question is on top.
        if (waitFor([topAlert, recorder] { return topAlert() && !recorder(); }, 3000))
            shoot(QStringLiteral("Voice recorder pop-up"), QStringLiteral("delete question"));
        if (platform::AlertController *question = topAlert())
            question->triggerAction(text("delete"));
        // Looked up afresh through the lambda, because the question was the top alert until it was
        // answered. The result is not checked: the shot is taken even if the three seconds run
        // out.
        waitFor([recorder] { return recorder() != nullptr; }, 3000);
        shoot(QStringLiteral("Voice recorder pop-up"), QStringLiteral("cleared"));
        answerTopAlert();
    }

    // A tap beside the sheet with a recording made: the question before it goes.
    field->showVoiceSheet();
    if (waitFor([recorder] { return recorder() != nullptr; }, 3000)) {
        AudioRecorder *panel = recorder()->fieldView();
        panel->buttonRecord->click();
        panel->buttonStop->click();
        if (platform::AlertController *sheet = topAlert()) {
            // An Escape key press sent straight to the sheet's view plays the part of the tap
            // beside it.
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(sheet->view(), &escape);
        }
        if (waitFor([topAlert, recorder] { return topAlert() && !recorder(); }, 3000))
            shoot(QStringLiteral("Voice recorder pop-up"), QStringLiteral("discard question"));
        // "discard": the sheet goes with its recording.
        if (platform::AlertController *question = topAlert())
            question->triggerAction(text("discard"));
        // The next round's wait is satisfied by any recorder on top, so this one has to be gone
        // before the sheet is asked for again.
        waitFor([topAlert] { return topAlert() == nullptr; }, 3000);
    }

    // A microphone that goes away in the middle of a note: what it recorded is kept.
    field->showVoiceSheet();
    if (waitFor([recorder] { return recorder() != nullptr; }, 3000)) {
        recorder()->fieldView()->buttonRecord->click();
        settle(300);
        // Fails only after recording has run for a moment, so there is a partial take to keep.
        microphone.failRecording();
        if (waitFor([topAlert, recorder] { return topAlert() && !recorder(); }, 3000))
            shoot(QStringLiteral("Voice recorder pop-up"), QStringLiteral("the microphone stopped mid-note"));
        answerTopAlert();
        if (waitFor([recorder] { return recorder() != nullptr; }, 3000))
            shoot(QStringLiteral("Voice recorder pop-up"), QStringLiteral("kept take after a failure"));
        // This answers the recorder's sheet, not the failure message, which was answered above.
        // Since a take is still held, a discard question can follow, and it is answered only if it
        // is there.
        answerTopAlert();
        if (platform::AlertController *question = topAlert())
            question->triggerAction(text("discard"));
        waitFor([topAlert] { return topAlert() == nullptr; }, 3000);
    }

    // A recording handed over: the name prompt.
    field->showVoiceSheet();
    if (waitFor([recorder] { return recorder() != nullptr; }, 3000)) {
        AudioRecorder *panel = recorder()->fieldView();
        panel->buttonRecord->click();
        panel->buttonStop->click();
        if (platform::AlertController *sheet = topAlert())
            sheet->triggerAction(text("add"));
        if (waitFor([topAlert, recorder] { return topAlert() && !recorder(); }, 3000))
            shoot(QStringLiteral("Voice recorder pop-up"), QStringLiteral("name prompt"));
        if (platform::AlertController *prompt = topAlert())
            prompt->triggerAction(text("ok"));
        settle(300);
        shoot(QStringLiteral("Voice recorder pop-up"), QStringLiteral("added as an audio item"));
    }

    // A microphone that will not start: the panel stays ready under the voice text.
    microphone.refuse = true;
    field->showVoiceSheet();
    if (waitFor([recorder] { return recorder() != nullptr; }, 3000)) {
        recorder()->fieldView()->buttonRecord->click();
        if (waitFor([topAlert, recorder] { return topAlert() && !recorder(); }, 3000))
            shoot(QStringLiteral("Voice recorder pop-up"), QStringLiteral("refused: the microphone failed"));
        // Two answers for two layers: the first closes the failure message, the second the
        // recorder's sheet that is on top again after it.
        answerTopAlert();
        answerTopAlert();
    }

    // No microphone: the sheet says why.
    microphone.inputs.clear();
    field->showVoiceSheet();
    if (waitFor([topAlert] { return topAlert() != nullptr; }, 3000))
        shoot(QStringLiteral("Voice recorder pop-up"), QStringLiteral("refused: no microphone"));
    answerTopAlert();

    screen->navigationController()->dismiss(false);
    settle();
    // The shared pointer refers to a local of this method, so it is cleared before the method
    // returns and would otherwise dangle.
    platform::AudioDevices::setShared(nullptr);
    // The tour's recordings go with it.
    while (!field->collectionViewContentArray.isEmpty()) {
        // A reference into the list's first element, so the file is deleted before
        // removeAttachment(0) takes that element away. Items without content have no file to
        // delete and are just removed.
        const std::optional<QVariant> &kept = field->collectionViewContentArray.first().objectAny;
        if (kept)
            QFile::remove(kept->toUrl().toLocalFile());
        field->removeAttachment(0);
    }
}
