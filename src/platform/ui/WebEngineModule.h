#pragma once

#include <QNetworkCookie>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtPlugin>

#include <functional>

class QWidget;

namespace platform {

// One web page of the engine module, on an off-the-record profile of its own: nothing
// reaches the disk, and a new page starts without cookies, cache or history. The page owns
// its engine objects; deleting it deletes them (the page before its profile).
//
// Only this header is shared by the app and the module, so it holds no Qt WebEngine type
// and nothing that needs code of either side: plain virtual calls and callbacks.
class WebEnginePage {
public:
    // How a navigation came, as the engine tells it.
    enum class NavigationType {
        // The app's load (load(), setHtml()), a reload or a step through the history.
        App,
        LinkClicked,
        // The server's redirect of a navigation the user's click started.
        Redirect,
        // What the page did by itself: a refresh, a form, a script, a frame's own load, and
        // any redirect that no click started.
        Page,
    };
    struct Navigation {
        QUrl url;
        NavigationType type = NavigationType::Page;
        bool mainFrame = true;
    };

    // What the page reports; each callback may be empty.
    struct Listener {
        std::function<void()> loadStarted;
        std::function<void(int percent)> loadProgress;
        std::function<void(const QUrl &url)> urlChanged;
        std::function<void(bool ok)> loadFinished;
        std::function<void(const QNetworkCookie &cookie)> cookieAdded;
        std::function<void(const QNetworkCookie &cookie)> cookieRemoved;
        // Asked before every navigation of the main frame and of every frame; false cancels
        // it. Empty: nothing navigates but the app's own loads.
        std::function<bool(const Navigation &navigation)> acceptNavigation;
        // A navigation that acceptNavigation let go as the user's click (or its server's
        // redirects) turned out to be a file the page cannot show; the engine downloads
        // nothing itself: whoever listens fetches it. suggestedName is the name the site
        // gave the file. A file that no accepted click led to is dropped unreported.
        std::function<void(const QUrl &url, const QString &suggestedName)> downloadRequested;
        // A mouse button or a key went down or up on the page's view: the user's own input.
        std::function<void()> userInput;
        // Whether the user's input came just now. The engine names a navigation a link's
        // click however it came (a page's timer moving it, too): only one that follows the
        // user's input on the view is asked about as the click; empty, none is.
        std::function<bool()> userJustActed;
        // Asked before every request of the page that is no navigation (a picture, a script,
        // a style sheet, a script's own request); false blocks it. Empty: all go.
        std::function<bool(const QUrl &url)> acceptSubresource;
    };

    virtual ~WebEnginePage() = default;

    // The view that shows the page; a child of the parent the page was made with.
    virtual QWidget *widget() const = 0;
    virtual void load(const QUrl &url) = 0;
    virtual void reload() = 0;
    virtual void stop() = 0;
    virtual QUrl url() const = 0;
    virtual QString title() const = 0;
    virtual QString userAgent() const = 0;
    // callback runs with the script's result, unless the page is gone first.
    virtual void runJavaScript(const QString &script, std::function<void(const QVariant &)> callback) = 0;
    // Removes the profile's cookies, cache and visited links.
    virtual void clearWebData() = 0;
    // Shows html as if it had been loaded from baseUrl (relative addresses resolve there).
    virtual void setHtml(const QString &html, const QUrl &baseUrl) = 0;
    // Scripts of the page run only while this is on (the default).
    virtual void setJavaScriptEnabled(bool enabled) = 0;
    // Hands a cookie to the profile's store; the store confirms it through cookieAdded.
    virtual void setCookie(const QNetworkCookie &cookie) = 0;
};

// The entry of the engine module: the one object the app gets from the loaded library.
class WebEngineModule {
public:
    virtual ~WebEngineModule() = default;

    // applicationName is appended to the engine's user agent, as browsers append theirs.
    // The caller owns the page; null where the engine cannot start (see failure()).
    virtual WebEnginePage *createPage(const QString &applicationName, QWidget *parent,
                                      WebEnginePage::Listener listener) = 0;
    // Why createPage() made no page (the engine cannot start on this machine); empty while
    // it can.
    virtual QString failure() const = 0;
};

} // namespace platform

#define KelvaronWebEngineModule_iid "org.kelvaron.platform.WebEngineModule/5"
Q_DECLARE_INTERFACE(platform::WebEngineModule, KelvaronWebEngineModule_iid)
