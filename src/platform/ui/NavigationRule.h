#pragma once

#include "platform/core/Origin.h"

#include <QList>
#include <QUrl>

namespace platform {

// The one decision on where an in-app page may go: every page kind and every frame asks it,
// for every navigation the engine reports and for every file the page would download.
//
// It takes what the page is, how the navigation came and where it leads, and answers: here
// (the page or frame goes), to the desktop (the browser, the mail or telephone program
// takes it, without the session), or nowhere. What a page does by itself (a refresh, a form
// or script it runs, a frame it loads) never leaves the page's own ground, and never opens
// or fetches anything; only the user's click does that.
class NavigationRule {
public:
    enum class Page {
        // A fragment of HTML whoever could edit a field chose: shown with scripts off.
        Fragment,
        // A page of the help centre or a portal, signed in as the user.
        SitePage,
        // An article of the knowledge base.
        Article,
        // A page of an address the app was handed (a help page, a link of a comment or field).
        WebPage,
        // The single sign-on page: the site, the identity service and its identity provider.
        SignOn,
    };
    enum class Cause {
        // The app's own load, a reload or a step back: the app chose the address.
        App,
        // A link the user clicked.
        Click,
        // The server's answer to the user's click.
        Redirect,
        // What the page did by itself: a refresh, a form, a script, a redirect of its own
        // (and the server's redirects of the app's load, which lead to the same places).
        PageMade,
        // A frame's own load.
        FrameLoad,
        // A file the page's navigation turned out to be.
        Download,
    };
    enum class Target {
        // The site's own origin (for a page of another address, that page's origin too).
        Own,
        // The site's host over another scheme or port: its cookies would go along.
        OwnHostElsewhere,
        // On the sign-on page: the identity service, or a provider it or the site sent it to.
        Identity,
        AnotherHost,
        // Mail and telephone: the desktop's programs.
        Contact,
        // about:blank and the like: nothing is fetched.
        Inert,
        AnotherScheme,
    };
    enum class Answer { Here, Desktop, Nowhere };

    NavigationRule() = default;
    // site: the stored site; home: the page's own address where the app opened a page of
    // another origin (an article, a help page), else invalid.
    NavigationRule(Page page, const Origin &site, const Origin &home = {});

    Page page() const { return page_; }
    // The identity service the sign-on page may go to.
    void setIdentityService(const Origin &service) { identityService_ = service; }
    // The providers the site or the identity service redirected the sign-on page to.
    QList<Origin> identityProviders() const { return providers_; }

    Target target(const QUrl &url) const;
    // Decides one navigation. mainFrame false: a frame's. A redirect of the sign-on page from
    // the site or the identity service to an https host makes that host its provider.
    Answer decide(Cause cause, const QUrl &url, bool mainFrame = true);
    // The table itself, for a main frame's navigation; frames are stricter (decide()).
    static Answer answer(Page page, Cause cause, Target target);

    // How the logs and tests name them.
    static const char *name(Page page);
    static const char *name(Cause cause);
    static const char *name(Target target);
    static const char *name(Answer answer);

private:
    Page page_ = Page::WebPage;
    Origin site_;
    Origin home_;
    Origin identityService_;
    QList<Origin> providers_;
    // Where the main frame's last navigation went: a redirect is judged by where it came from.
    QUrl lastMainFrame_;
};

} // namespace platform
