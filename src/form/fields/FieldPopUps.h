#pragma once

#include "platform/core/Json.h"

#include <QList>
#include <QString>

#include <optional>

namespace platform {
class AlertController;
class ViewController;
}

// The alerts every form field opens: its description and the list of all its rule results.
// A field given a presenter (an edit screen) presents from it; any other presents from the
// window's root on the next turn of the event loop.
class FieldPopUps {
public:
    FieldPopUps() = delete;

    // Alert "description" with the field's HTML description (nothing shown for none) and "ok".
    static platform::AlertController *descriptionAlert(const std::optional<QString> &descriptionHtml);
    // One row per result, marked valid or not, with its message; "cancel" closes it. An
    // action sheet on a phone, an alert on a tablet.
    // Read by a screen reader by the title of the field whose value the results judge.
    static platform::AlertController *validationListAlert(const QList<platform::Json> &results,
                                                          const QString &fieldTitle);

    // Presents alert from presenter, or from the window's root when presenter is none.
    static void present(platform::AlertController *alert, platform::ViewController *presenter = nullptr);
};
