#pragma once

#include <QUrl>

#include <optional>

namespace platform {
class ViewController;
class Window;
}

// The one place that replaces the window's root after a sign-in, a sign-up, a single
// sign-on, a language change or a link: the site screen while nobody is signed in, the
// tab bar for a signed-in user. A login left by an old version of the app (it still
// carries a header) is signed out instead. While a change to a request is on its way to the
// site, every switch asks first: the window is rebuilt now, or once the change has ended.
class SwitchScreen {
public:
    SwitchScreen() = delete;

    // url is the link that asked for the switch, if any; screens read the link's values
    // from the application delegate, not from here.
    static void switchRootViewController(const std::optional<QUrl> &url = std::nullopt);

    // The window's first screen at launch, chosen the same way but built at once: the site
    // screen or the tab bar. An old version's login gets the launch router, which signs it
    // out once the window shows. Null without an application.
    static platform::ViewController *firstRootViewController();

    // The sign-out of an old version's login: push de-registration started (its outcome
    // is not waited for), then the sign-out with the stored site address.
    static void signOutOldLogin();

private:
    // Asks while a write runs; true when the switch waits for the answer.
    static bool askWhileSending(platform::Window *window);
    static void switchNow();
};
