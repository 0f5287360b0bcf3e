#pragma once

#include <QString>

namespace platform {
class NavigationController;
class ViewController;
} // namespace platform

// A value of HTML shown as a page over the whole screen: the fragment in the in-app web
// view (scripts off, the session's cookies), titled, with a " back" button that closes it.
// A request's field and a read-only form field open their values this way.
class HtmlValuePage {
public:
    HtmlValuePage() = delete;

    // Presents the page from presenter and returns its navigation; none without a presenter.
    static platform::NavigationController *present(platform::ViewController *presenter, const QString &title,
                                                   const QString &html);
};
