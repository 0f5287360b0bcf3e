#pragma once

#include <QUrl>

#include "platform/core/Json.h"

namespace platform {

class Application;
class Window;

// The moments of the process the app reacts to, called on the main thread by Application.
// Every method has a default that does nothing.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    // The app's one window, once the delegate has made it.
    virtual Window *window() const { return nullptr; }

    // Once, when the event loop starts. Returns whether the launch succeeded.
    virtual bool didFinishLaunching(Application &app) { Q_UNUSED(app) return true; }
    // Each time the app comes to the front (the first time right after the launch).
    virtual void didBecomeActive(Application &app) { Q_UNUSED(app) }
    virtual void willResignActive(Application &app) { Q_UNUSED(app) }
    // Once, before the process ends.
    virtual void willTerminate(Application &app) { Q_UNUSED(app) }
    // A link that opens the app (kelvaron:...). Returns whether it was handled.
    virtual bool openUrl(Application &app, const QUrl &url) { Q_UNUSED(app) Q_UNUSED(url) return false; }
    // A push message arrived while the app runs.
    virtual void didReceiveRemoteNotification(Application &app, const Json &payload)
    {
        Q_UNUSED(app) Q_UNUSED(payload)
    }
    // The user tapped a delivered notification.
    virtual void didOpenNotification(Application &app, const Json &payload) { Q_UNUSED(app) Q_UNUSED(payload) }
    // The push service handed out a registration token.
    virtual void didReceivePushToken(Application &app, const QString &token) { Q_UNUSED(app) Q_UNUSED(token) }
};

} // namespace platform
