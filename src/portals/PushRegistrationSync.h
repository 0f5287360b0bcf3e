#pragma once

#include <functional>

// Brings the device's push registration in step with the user's notification switch after
// the home tab loads. The registration itself belongs to the notifications subsystem, above
// this one: the shell installs it as the handler. A test may watch instead.
class PushRegistrationSync {
public:
    PushRegistrationSync() = delete;

    // switchIsOn true: register the device's token, false: unregister it. Not waited for.
    static void resync(bool switchIsOn);

    using Observer = std::function<void(bool registering)>;
    // Replaces the observer; an empty one removes it.
    static void setObserver(Observer observer);
    // What carries the request out; while an observer watches, it is not called.
    static void setHandler(Observer handler);
};
