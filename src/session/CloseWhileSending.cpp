/*
 * Installs a close guard on a window, which answers true to let it close and false to keep it
 * open. While the session has writes running, the guard puts up an alert and answers false at
 * once; the alert's destructive action closes the window later through closeAnyway().
 */
#include "session/CloseWhileSending.h"

#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "session/RequestWrites.h"
#include "site/Bundle.h"

#include <QPointer>

void CloseWhileSending::guard(platform::Window *window)
{
    if (!window)
        return;
    QPointer<platform::Window> guarded(window);
    // The window is held weakly. Without writes to lose, or without a layer to present the
    // question on, the close goes ahead unasked.
    window->setCloseGuard([guarded] {
        const RequestWrites *writes = RequestWrites::session();
        platform::ViewController *top = guarded ? guarded->topLayer() : nullptr;
        if (!writes || writes->running() == 0 || !top)
            return true;
        // Asked once at a time: a second close while the question shows only keeps it.
        const platform::AlertController *shown = platform::AlertController::topAlert(guarded);
        // The object name is what tells this question from other alerts.
        if (shown && shown->objectName() == QStringLiteral("closeWhileSending"))
            return false;
        auto *question = new platform::AlertController(QString(), Bundle::localized(QStringLiteral("closeWhileSending")));
        question->setObjectName(QStringLiteral("closeWhileSending"));
        question->addAction(Bundle::localized(QStringLiteral("close")), platform::AlertAction::Style::Destructive,
                            [guarded](platform::AlertAction *) {
                                if (guarded)
                                    guarded->closeAnyway();
                            });
        question->addAction(Bundle::localized(QStringLiteral("stay")), platform::AlertAction::Style::Cancel);
        top->present(question, true);
        return false;
    });
}
