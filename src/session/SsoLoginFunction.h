#pragma once

// The web data of in-app sign-in pages. Called by the sign-in screen before it shows, by
// sign-out and by the single-sign-on screen itself.
class SsoLoginFunction {
public:
    // Removes every cookie, cached page and visited link of the web views alive now. Web
    // views that come later start empty anyway (each has a fresh, off-the-record profile),
    // so while none has been made this loads nothing and has nothing to do.
    static void clearWebData();
};
