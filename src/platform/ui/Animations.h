#pragma once

namespace platform {

// One switch for every screen transition of the process. Tests and the demo turn it off so
// that pushes, pops, presentations and dismissals finish before the call returns.
// Also off when the environment sets KELVARON_ANIMATIONS=0.
class Animations {
public:
    static bool enabled();
    static void setEnabled(bool on);

    // Duration of a transition in milliseconds; 0 when animations are off or not wanted.
    static int duration(bool animated);
    static constexpr int standardDuration = 250;
};

} // namespace platform
