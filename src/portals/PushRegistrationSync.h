#pragma once

#include <functional>

// Brings the device's push registration in step with the user's notification switch after
// the home tab loads. The registration itself belongs to the notifications subsystem; until
// it is connected here the request is logged, and a test may watch it.
class PushRegistrationSync {
public:
    PushRegistrationSync() = delete;

    // switchIsOn true: register the device's token, false: unregister it. Not waited for.
    static void resync(bool switchIsOn);

    using Observer = std::function<void(bool registering)>;
    // Replaces the observer; an empty one removes it.
    static void setObserver(Observer observer);
};
