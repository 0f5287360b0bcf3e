#pragma once

namespace platform {

class AppPaths;
class AppSettings;
class Clock;
class HttpClient;
class Keychain;
class UserDefaults;

// The process-wide services, installed once by main() and afresh by each test. Code takes
// what it needs from here instead of reaching for singletons of its own, so that a test
// can swap the network, the clock, the keychain, the settings or the folders.
struct Services {
    AppPaths *paths = nullptr;
    AppSettings *settings = nullptr;
    UserDefaults *defaults = nullptr;
    Clock *clock = nullptr;
    HttpClient *http = nullptr;
    Keychain *keychain = nullptr;

    static Services &current();
    // Installs s as current (not owned); returns the previous set.
    static Services install(const Services &s);
};

} // namespace platform
