#pragma once

class QObject;

namespace platform {

class ViewController;

// Presents a screen once the tap that asked for it has finished (on the next turn of the event
// loop): from whatever is on top of the key window (a form may itself be presented), or from
// the window's root.
class TopLayerPresenter {
public:
    TopLayerPresenter() = delete;

    static void presentAfterTap(ViewController *controller);
    // The key window's root presents controller on the next turn of the event loop, unless
    // context is gone by then.
    static void presentFromRootAfterTap(QObject *context, ViewController *controller);
};

} // namespace platform
