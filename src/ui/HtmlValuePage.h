#pragma once

#include <QString>

class QUrl;
class WebviewController;

namespace platform {
class NavigationController;
class ViewController;
} // namespace platform

// A value of HTML shown as a page over the whole screen: the fragment in the in-app web
// view (scripts off, the session's cookies), titled, with a " back" button that closes it.
// A request's field and a read-only form field open their values this way; a link of a
// form field's value opens its page the same way.
class HtmlValuePage {
public:
    HtmlValuePage() = delete;

    // Presents the page from presenter and returns its navigation; none without a presenter.
    static platform::NavigationController *present(platform::ViewController *presenter, const QString &title,
                                                   const QString &html);
    // The same for a whole page, titled by its host.
    static platform::NavigationController *presentPage(platform::ViewController *presenter, const QUrl &page);

private:
    static platform::NavigationController *presentWeb(platform::ViewController *presenter, WebviewController *web,
                                                      const QString &title);
};
