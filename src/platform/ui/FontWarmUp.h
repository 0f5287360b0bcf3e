#pragma once

namespace platform {

// Readies, on a thread of its own, what every text of the first screen needs and the whole
// process shares, while the main thread builds the application object and the window:
// fontconfig's configuration and font list (its XML files and caches, read once per
// process), then, once the application object exists, Qt's font database and the app's
// faces (Fonts). The font engines themselves cannot be made there: Qt keeps them, and the
// FreeType faces behind them, per thread, so those stay with the thread that draws.
//
// start() before the application object; applicationCreated() once the start is known to
// show a screen. Whoever
// reads the font database first calls wait(): it lets the thread go on to Qt's part if it
// was not told yet, and returns once the thread is done (at once when it never ran, or
// when called on the thread itself).
class FontWarmUp {
public:
    static void start();
    static void applicationCreated();
    static void wait();
    // For a start that ends without a screen (links handed to the running app), before the
    // application object goes: the thread skips Qt's part unless it began it, and this returns
    // once the thread is done, so no thread of ours reads Qt's font database while the
    // application object is destroyed under it.
    static void abandon();
    // Whether start() ran in this process.
    static bool started();
};

} // namespace platform
