#pragma once

#include "platform/ui/NavigationRule.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

namespace platform {

class WebEnginePage;
class WebProfile;

// An in-app web page on a profile of its own (see WebProfile): made fresh with the view,
// so a page never sees what an earlier one stored, and gone with it. Making the first
// WebView is what loads the web engine module (WebEngineLoader) and starts the engine.
//
// When the module cannot be loaded, or the engine cannot start on this machine (the module
// checks before it starts the engine, which would otherwise end the process), the view stays
// empty: isAvailable() is false, failure() says why, and loading does nothing. The screen
// that shows the view tells the user; the rest of the app is not affected.
//
// Navigation is reported as browsers' delegates report it: a start, the address as it
// changes (redirects included), the estimated progress and the end of each load.
class WebView : public QWidget {
    Q_OBJECT
public:
    // applicationName is appended to the user agent.
    explicit WebView(const QString &applicationName = {}, QWidget *parent = nullptr);
    ~WebView() override;

    bool isAvailable() const { return page_ != nullptr; }
    QString failure() const { return failure_; }
    // Whether web pages are missing because the engine cannot start on this machine (its
    // sandbox cannot run here), rather than because the module is missing from the app.
    static bool engineRefusedHere();

    WebProfile *profile() const { return profile_; }
    // The widget of the engine that shows the page; null without the engine.
    QWidget *engineView() const;

    void load(const QUrl &url);
    // Shows html as a page of baseUrl: its relative addresses resolve against it.
    void setHtml(const QString &html, const QUrl &baseUrl);
    // Pages of content the app does not trust are shown with scripts off. On by default.
    void setJavaScriptEnabled(bool enabled);
    bool isJavaScriptEnabled() const { return javaScriptEnabled_; }

    // The rule every navigation of the page and its frames, and every file it would
    // download, is decided by; toDesktop takes what the rule hands to the desktop (a link the
    // user clicked to another host, a mail link). Unset, only the app's own loads go ahead.
    using DesktopOpener = std::function<void(const QUrl &url)>;
    void setNavigationRule(const NavigationRule &rule, DesktopOpener toDesktop);
    const NavigationRule &navigationRule() const { return rule_; }
    // Decides one navigation as the engine reports it, and does what the answer says.
    bool decide(NavigationRule::Cause cause, const QUrl &url, bool mainFrame = true);
    // A navigation is the user's click only this long after a mouse button or a key went
    // down or up on the view, by the services' clock: a page's timer, a script or a frame
    // moves the page with no input of the user's, or long after it.
    static constexpr int clickWindowMs = 2000;
    // Whether the user's input on the view came within clickWindowMs.
    bool userJustActed() const;
    // Whether a request of the page that is no navigation (a picture, a script's request)
    // may go: none to the site's host at another origin while the page holds a cookie of
    // that host, as the engine would send it there (cookies know hosts, not ports).
    bool allowsSubresource(const QUrl &url) const;
    void reload();
    void stop();
    QUrl url() const;
    QString title() const;
    bool isLoading() const { return loading_; }
    // From 0 to 1.
    double estimatedProgress() const { return progress_; }

    // Runs script in the page's document, in a world apart from the page's own scripts (so
    // it runs with them off too); callback gets its result while context lives.
    void runJavaScript(const QString &script, QObject *context = nullptr,
                       std::function<void(const QVariant &)> callback = {});

signals:
    void navigationStarted(const QUrl &url);
    void navigationFinished(const QUrl &url, bool ok);
    void urlChanged(const QUrl &url);
    void estimatedProgressChanged(double progress);
    // The user's click led to a file the rule lets the page fetch; nothing is fetched
    // unless a listener does.
    void downloadRequested(const QUrl &url, const QString &suggestedName);
    // Each decision of the rule, whatever it was.
    void navigationDecided(const QUrl &url, platform::NavigationRule::Cause cause, bool mainFrame,
                           platform::NavigationRule::Answer answer);

private:
    void progressReported(int percent);

    WebProfile *profile_ = nullptr;
    std::unique_ptr<WebEnginePage> page_;
    QString failure_;
    bool loading_ = false;
    double progress_ = 0;
    bool javaScriptEnabled_ = true;
    NavigationRule rule_;
    bool ruled_ = false;
    DesktopOpener toDesktop_;
    QDateTime lastInput_;
};

} // namespace platform
