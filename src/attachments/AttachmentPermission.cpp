/*
 * Builds and shows the alert for a refused device permission: the kind picks the text, the text
 * becomes an alert with one button, and the alert goes to the presenter.
 */
#include "attachments/AttachmentPermission.h"

#include "form/fields/FieldPopUps.h"
#include "platform/ui/AlertController.h"
#include "site/Bundle.h"

QString AttachmentPermission::deniedTitle(Kind kind)
{
    switch (kind) {
    case Kind::camera:
        return QStringLiteral("App does not have access to your camera. To enable access, tap settings and turn on Camera.");
    case Kind::photoLibrary:
        return QStringLiteral("App does not have access to your photos. To enable access, tap settings and turn on Photo "
                              "Library Access.");
    case Kind::audio:
        // Audio leaves the switch for the text below, which also covers a value outside the enum.
        break;
    }
    return QStringLiteral("App does not have access to your voice recorder. To enable access, tap settings and turn on "
                          "Voice Record Library Access.");
}

platform::AlertController *AttachmentPermission::deniedAlert(Kind kind)
{
    // The whole message is the title, so the second text stays empty.
    auto *alert = new platform::AlertController(deniedTitle(kind), QString(), platform::AlertController::Style::Alert);
    alert->addAction(Bundle::localized(QStringLiteral("cancel")), platform::AlertAction::Style::Default);
    return alert;
}

void AttachmentPermission::presentDenied(Kind kind, platform::ViewController *presenter)
{
    FieldPopUps::present(deniedAlert(kind), presenter);
}
