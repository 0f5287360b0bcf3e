/*
 * Hosts one engine page in a widget and puts its navigations and downloads through a rule. The
 * constructor loads the engine module, wires the page's reports to signals, to the cookie profile
 * and to decide(), and embeds the page's view. If the module or the page cannot be had, page_
 * stays null, failure_ holds the reason and the loading calls do nothing. Until
 * setNavigationRule() has run, only the app's own loads are let through.
 */
#include "platform/ui/WebView.h"

#include "platform/ui/WebEngineLoader.h"
#include "platform/ui/WebEngineModule.h"
#include "platform/ui/WebProfile.h"
#include "platform/core/Clock.h"
#include "platform/core/Services.h"

#include <QLoggingCategory>
#include <QVBoxLayout>

#include <algorithm>

Q_LOGGING_CATEGORY(lcWebView, "kelvaron.ui.webview.rule")

namespace platform {

namespace {

NavigationRule::Cause webViewCauseOf(WebEnginePage::NavigationType type)
{
    switch (type) {
    case WebEnginePage::NavigationType::App:
        return NavigationRule::Cause::App;
    case WebEnginePage::NavigationType::LinkClicked:
        return NavigationRule::Cause::Click;
    case WebEnginePage::NavigationType::Redirect:
        return NavigationRule::Cause::Redirect;
    // Leaves the switch instead of returning, so a value that no case names also ends as PageMade.
    case WebEnginePage::NavigationType::Page:
        break;
    }
    return NavigationRule::Cause::PageMade;
}

// The input stamp and the later check against it both read this time, so their difference holds
// even under a replaced clock.
QDateTime webViewNow()
{
    Clock *clock = Services::current().clock;
    return clock ? clock->now() : QDateTime::currentDateTimeUtc();
}

} // namespace

WebView::WebView(const QString &applicationName, QWidget *parent) : QWidget(parent)
{
    // Made before the engine is tried, because the destructor and allowsSubresource() use profile_
    // unchecked even after the constructor has returned early.
    profile_ = new WebProfile(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    WebEngineModule *module = WebEngineLoader::module();
    if (!module) {
        failure_ = WebEngineLoader::failure();
        return;
    }
    // The page lives no longer than this view and its profile (see the destructor), so
    // its reports may reach them directly.
    WebEnginePage::Listener listener;
    listener.loadStarted = [this] {
        // State is changed before the signal goes out, so slots that ask already see the new
        // value.
        loading_ = true;
        emit navigationStarted(url());
    };
    listener.loadProgress = [this](int percent) { progressReported(percent); };
    listener.urlChanged = [this](const QUrl &address) { emit urlChanged(address); };
    listener.loadFinished = [this](bool ok) {
        loading_ = false;
        emit navigationFinished(url(), ok);
    };
    // A download needs the answer Here just as a navigation does; on any other answer the signal
    // stays silent.
    listener.downloadRequested = [this](const QUrl &address, const QString &name) {
        if (decide(NavigationRule::Cause::Download, address))
            emit downloadRequested(address, name);
    };
    listener.cookieAdded = [this](const QNetworkCookie &cookie) { profile_->cookieAdded(cookie); };
    listener.cookieRemoved = [this](const QNetworkCookie &cookie) { profile_->cookieRemoved(cookie); };
    listener.acceptNavigation = [this](const WebEnginePage::Navigation &navigation) {
        return decide(webViewCauseOf(navigation.type), navigation.url, navigation.mainFrame);
    };
    listener.userInput = [this] { lastInput_ = webViewNow(); };
    listener.userJustActed = [this] { return userJustActed(); };
    listener.acceptSubresource = [this](const QUrl &address) { return allowsSubresource(address); };
    page_.reset(module->createPage(applicationName, this, std::move(listener)));
    if (!page_) {
        failure_ = module->failure().isEmpty() ? QStringLiteral("the web engine module made no page") : module->failure();
        qCWarning(lcWebView).noquote() << "no web pages:" << failure_;
        return;
    }
    profile_->attach(page_.get());
    layout->addWidget(page_->widget());
}

WebView::~WebView()
{
    // The page goes first: its engine objects report into this view and its profile.
    profile_->detach();
    // Done here and not left to member destruction, so the members that the listener's callbacks
    // use still exist if the page reports while it is going. Detaching first leaves the profile no
    // pointer to a deleted page.
    page_.reset();
}

void WebView::setNavigationRule(const NavigationRule &rule, DesktopOpener toDesktop)
{
    rule_ = rule;
    ruled_ = true;
    toDesktop_ = std::move(toDesktop);
}

// The one gate for navigations and downloads: true lets the engine go on, and only Here gives
// true. Desktop also hands the address to the opener, if one was set; without one it is simply
// refused. The signal is sent for every decision, after the opener has run.
bool WebView::decide(NavigationRule::Cause cause, const QUrl &url, bool mainFrame)
{
    // Refusal is the starting point: with no rule set, a click, a redirect, a page's own move and
    // a download all stay at Nowhere.
    NavigationRule::Answer answer = NavigationRule::Answer::Nowhere;
    if (ruled_)
        answer = rule_.decide(cause, url, mainFrame);
    else if (cause == NavigationRule::Cause::App)
        answer = NavigationRule::Answer::Here;
    if (answer != NavigationRule::Answer::Here) {
        // The origin or the scheme only: the rest of an address may hold what the page carries.
        const Origin origin(url);
        qCInfo(lcWebView).noquote() << NavigationRule::name(rule_.page()) << (mainFrame ? "" : "frame,")
                                    << NavigationRule::name(cause) << "to"
                                    << (origin.isValid() ? origin.toString() : url.scheme() + u':') << "goes"
                                    << NavigationRule::name(answer);
    }
    if (answer == NavigationRule::Answer::Desktop && toDesktop_)
        toDesktop_(url);
    emit navigationDecided(url, cause, mainFrame, answer);
    return answer == NavigationRule::Answer::Here;
}

// True only when the module is loaded but reports that its engine cannot start. The loaded check
// comes first because module() would otherwise load the libraries just to answer; a module that
// failed to load gives false here.
bool WebView::engineRefusedHere()
{
    if (!WebEngineLoader::isLoaded())
        return false;
    WebEngineModule *module = WebEngineLoader::module();
    return module && !module->failure().isEmpty();
}

bool WebView::userJustActed() const
{
    if (!lastInput_.isValid())
        return false;
    // The difference turns negative when the clock is set back: input stamped 200 ms ahead of now
    // gives -200 and does not count. Both ends, 0 and clickWindowMs, do count.
    const qint64 since = lastInput_.msecsTo(webViewNow());
    return since >= 0 && since <= clickWindowMs;
}

// Blocks a request only when the rule places it at OwnHostElsewhere and at least one held cookie
// would travel there. The profile's list is read afresh on each call, so the answer can change as
// cookies come and go. Only a cookie's domain is weighed, not its path.
bool WebView::allowsSubresource(const QUrl &url) const
{
    if (rule_.target(url) != NavigationRule::Target::OwnHostElsewhere)
        return true;
    const Origin there(url);
    const QList<QNetworkCookie> held = profile_->cookies();
    const bool carries = std::any_of(held.begin(), held.end(), [&there](const QNetworkCookie &cookie) {
        return there.receivesCookiesOf(cookie.domain());
    });
    if (carries)
        qCInfo(lcWebView).noquote() << NavigationRule::name(rule_.page()) << "request to" << there.toString()
                                    << "blocked: it would carry the site's cookies";
    return !carries;
}

QWidget *WebView::engineView() const { return page_ ? page_->widget() : nullptr; }

void WebView::progressReported(int percent)
{
    const double progress = qBound(0, percent, 100) / 100.0;
    // qFuzzyCompare() is of no use when a value is 0, so both sides are raised by 1. A report of
    // 150 is clamped to 1.0, and a second one like it emits nothing.
    if (qFuzzyCompare(progress + 1, progress_ + 1))
        return;
    progress_ = progress;
    emit estimatedProgressChanged(progress_);
}

void WebView::load(const QUrl &url)
{
    if (!page_)
        return;
    // Marked before the load starts, because the profile's clearWebData() does nothing until it is
    // marked as used.
    profile_->markUsed();
    page_->load(url);
}

void WebView::setHtml(const QString &html, const QUrl &baseUrl)
{
    if (!page_)
        return;
    profile_->markUsed();
    page_->setHtml(html, baseUrl);
}

void WebView::setJavaScriptEnabled(bool enabled)
{
    javaScriptEnabled_ = enabled;
    if (page_)
        page_->setJavaScriptEnabled(enabled);
}

void WebView::reload()
{
    if (!page_)
        return;
    profile_->markUsed();
    page_->reload();
}

void WebView::stop()
{
    if (page_)
        page_->stop();
}

QUrl WebView::url() const { return page_ ? page_->url() : QUrl(); }
QString WebView::title() const { return page_ ? page_->title() : QString(); }

// The callback is dropped if context, or this view when none is given, is gone by the time the
// result arrives. Without a page the script is not run and the callback is never called, so
// callers must not wait for it.
void WebView::runJavaScript(const QString &script, QObject *context, std::function<void(const QVariant &)> callback)
{
    if (!page_)
        return;
    QPointer<QObject> guard(context ? context : this);
    page_->runJavaScript(script, [guard, callback = std::move(callback)](const QVariant &result) {
        if (guard && callback)
            callback(result);
    });
}

} // namespace platform
