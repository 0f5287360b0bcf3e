#pragma once

#include "platform/core/AppSettings.h"
#include "platform/core/HttpClient.h"
#include "platform/core/MemoryKeychain.h"
#include "platform/core/Services.h"
#include "platform/core/SystemClock.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class AppDelegate;
class FLApplication;
class TextFieldsDesign;

namespace platform {
class AppPaths;
class TabBarController;
class UserDefaults;
class ViewController;
class Window;
} // namespace platform

// The app run as a new user would meet it, in folders of its own with its own settings and
// a keychain in memory, for the screen tour and the latency benchmark: nothing of the
// caller's session is read or left behind. Its services are the process's from the
// constructor on, and the previous ones again once it ends.
class DemoSession {
public:
    DemoSession();
    ~DemoSession();
    DemoSession(const DemoSession &) = delete;
    DemoSession &operator=(const DemoSession &) = delete;

    // Settings the run needs are set before start().
    platform::AppSettings &settings() { return settings_; }
    platform::UserDefaults &defaults() { return *defaults_; }
    const QTemporaryDir &folder() const { return folder_; }
    FLApplication &app() { return *app_; }

    // Starts the app in language; true once its first screen (past the switcher) is up.
    bool start(const QString &language, int waitMs);
    platform::Window *window() const;
    platform::ViewController *top() const;

    // Signs in as the demo user through the site screen and the sign-in screen, typed as a
    // user types; the tab bar, or null when a screen did not come.
    platform::TabBarController *signIn(const QString &site, int waitMs);

    // Types value into field as a user does: focus, select all, delete, keys, leave.
    static void typeInto(TextFieldsDesign *field, const QString &value);

private:
    QTemporaryDir folder_;
    std::unique_ptr<platform::AppPaths> paths_;
    platform::AppSettings settings_;
    std::unique_ptr<platform::UserDefaults> defaults_;
    platform::SystemClock clock_;
    platform::HttpClient http_;
    platform::MemoryKeychain keychain_;
    platform::Services previous_;
    std::unique_ptr<FLApplication> app_;
    std::unique_ptr<AppDelegate> delegate_;
};
