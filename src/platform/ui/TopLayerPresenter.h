#pragma once

namespace platform {

class ViewController;

// Presents a screen from whatever is on top of the key window (a form may itself be
// presented), on the next turn of the event loop so the tap that asked for it has finished.
// Without a top layer the window's root presents it at once.
class TopLayerPresenter {
public:
    TopLayerPresenter() = delete;

    static void presentAfterTap(ViewController *controller);
};

} // namespace platform
