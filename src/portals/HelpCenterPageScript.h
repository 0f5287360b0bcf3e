#pragma once

#include <QString>

// Scripts run in a help-centre page of the site that is shown inside the app: the page's
// own banners, site switcher, layout groups and footer are hidden, since the app shows
// the help centre's header and announcements itself.
class HelpCenterPageScript {
public:
    HelpCenterPageScript() = delete;

    // Hides the theme's page chrome once the document is complete (at once for a page that
    // has already loaded).
    static QString hideThemeChrome();
};
