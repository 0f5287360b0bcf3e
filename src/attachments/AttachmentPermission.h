#pragma once

#include <QString>

namespace platform {
class AlertController;
class ViewController;
} // namespace platform

// The sources of attachments a device can refuse, and the alert that says so. The desktop
// grants the camera and the microphone to every program, so a refusal here is a device that
// is missing or would not open; photos are always allowed.
class AttachmentPermission {
public:
    enum class Kind { camera, photoLibrary, audio };

    // The alert's title, as it stands in every language.
    static QString deniedTitle(Kind kind);
    // The alert with "cancel" only: the desktop has no page of the app's permissions to
    // send the user to.
    static platform::AlertController *deniedAlert(Kind kind);
    // Presents it from presenter (the window's root when none).
    static void presentDenied(Kind kind, platform::ViewController *presenter);
};
