#pragma once

namespace platform {
class Window;
}

// Closing the window ends the app, and with it every change to a request still on its way
// to the site (see RequestWrites): while one is, the window asks first, and "stay" keeps it
// open.
class CloseWhileSending {
public:
    CloseWhileSending() = delete;

    static void guard(platform::Window *window);
};
