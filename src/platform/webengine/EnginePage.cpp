#include "platform/webengine/EnginePage.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWebEngineCookieStore>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEnginePage>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace platform {

namespace {

// Asks the listener about every navigation of every frame, told apart by how it came, and
// lets a download through only where the user's click led to it.
//
// The engine names a navigation a link's click however it came: a page's timer that sets
// location is one to it too. A navigation of the main frame is asked about as the click only
// where the user's input on the view came just before it; any other is the page's own, and a
// frame's navigations are always the frame's own.
//
// The engine reports a refresh or a script's move of a loaded page as a redirect, as it
// reports the server's: which one it is shows from what came before. The server's redirect
// belongs to the click in flight; a new document (urlChanged, a load's end) ends that, and a
// refresh only starts once its document has loaded, so a redirect after it is the page's own.
// (loadStarted is no end: the engine sends it after the click's navigation was asked about.)
class PolicyPage final : public QWebEnginePage {
public:
    PolicyPage(QWebEngineProfile *profile, QObject *parent, const WebEnginePage::Listener *listener)
        : QWebEnginePage(profile, parent), listener_(listener)
    {
        connect(this, &QWebEnginePage::urlChanged, this, &PolicyPage::clickEnded);
        connect(this, &QWebEnginePage::loadingChanged, this, &PolicyPage::loadReported);
        connect(this, &QWebEnginePage::newWindowRequested, this, &PolicyPage::windowRequested);
    }

    // Whether a file the engine is about to download follows the user's accepted click; asks
    // once: the next file needs another click.
    bool takeClickedDownload()
    {
        const bool clicked = clickInFlight_;
        clickInFlight_ = false;
        return clicked;
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        using Type = WebEnginePage::NavigationType;
        WebEnginePage::Navigation navigation{url, Type::Page, isMainFrame};
        // The app's load of a link a new window was asked for carries that click on.
        const bool openedByClick = isMainFrame && type == NavigationTypeTyped && !clickedWindow_.isEmpty()
            && url == clickedWindow_;
        clickedWindow_.clear();
        switch (type) {
        case NavigationTypeTyped:
        case NavigationTypeReload:
        case NavigationTypeBackForward:
            navigation.type = Type::App;
            break;
        case NavigationTypeLinkClicked:
            navigation.type = isMainFrame && userJustActed() ? Type::LinkClicked : Type::Page;
            break;
        case NavigationTypeRedirect:
            navigation.type = isMainFrame && clickInFlight_ ? Type::Redirect : Type::Page;
            break;
        default:
            navigation.type = Type::Page;
            break;
        }
        const bool accepted = listener_->acceptNavigation ? listener_->acceptNavigation(navigation)
                                                          : navigation.type == Type::App;
        if (isMainFrame && (navigation.type != Type::Redirect || !accepted))
            clickInFlight_ = accepted && (navigation.type == Type::LinkClicked || openedByClick);
        return accepted;
    }

    // The page never gets a window a script could hold: a window asked for by the user's
    // click is that click in this page (windowRequested), any other is dropped.
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }

private:
    bool userJustActed() const { return listener_->userJustActed && listener_->userJustActed(); }

    void windowRequested(QWebEngineNewWindowRequest &request)
    {
        const QUrl url = request.requestedUrl();
        if (!request.isUserInitiated() || !userJustActed() || !url.isValid())
            return;
        // The app shows one page at a time: the window's link is asked about as a click in it.
        WebEnginePage::Navigation navigation{url, WebEnginePage::NavigationType::LinkClicked, true};
        if (!listener_->acceptNavigation || !listener_->acceptNavigation(navigation))
            return;
        clickedWindow_ = url;
        load(url);
    }

    void clickEnded() { clickInFlight_ = false; }
    void loadReported(const QWebEngineLoadingInfo &loading)
    {
        // A click's file stops its load before the engine offers the file: only a load that
        // ended with a document ends the click.
        if (loading.status() == QWebEngineLoadingInfo::LoadSucceededStatus
            || loading.status() == QWebEngineLoadingInfo::LoadFailedStatus)
            clickEnded();
    }

    const WebEnginePage::Listener *listener_;
    bool clickInFlight_ = false;
    QUrl clickedWindow_;
};

// Tells the listener of every mouse button and key that goes down or up on the view or on
// the widgets the engine puts inside it (the one that takes input is made with the first
// page, and again when a renderer is replaced).
class InputWatch final : public QObject {
public:
    InputWatch(QWidget *view, const WebEnginePage::Listener *listener) : QObject(view), listener_(listener)
    {
        watch(view);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchEnd:
            // A key the engine repeats while it is held is no new act of the user's.
            if (auto *key = dynamic_cast<QKeyEvent *>(event); key && key->isAutoRepeat())
                break;
            if (listener_->userInput)
                listener_->userInput();
            break;
        case QEvent::ChildAdded:
            if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
                watch(child);
            break;
        default:
            break;
        }
        return false;
    }

private:
    void watch(QWidget *widget)
    {
        widget->installEventFilter(this);
        for (QWidget *child : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            watch(child);
    }

    const WebEnginePage::Listener *listener_;
};

// Keeps the page's requests that are no navigation (its pictures, scripts, a script's own
// requests) to what the listener allows; navigations are judged where they are asked about.
class RequestGate final : public QWebEngineUrlRequestInterceptor {
public:
    RequestGate(QObject *parent, const WebEnginePage::Listener *listener)
        : QWebEngineUrlRequestInterceptor(parent), listener_(listener)
    {
    }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame
            || info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeSubFrame)
            return;
        if (listener_->acceptSubresource && !listener_->acceptSubresource(info.requestUrl()))
            info.block(true);
    }

private:
    const WebEnginePage::Listener *listener_;
};

} // namespace

EnginePage::EnginePage(const QString &applicationName, QWidget *parent, Listener listener)
    : listener_(std::move(listener))
{
    // A profile without a storage name is off the record.
    profile_ = new QWebEngineProfile(this);
    profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    if (!applicationName.isEmpty())
        profile_->setHttpUserAgent(profile_->httpUserAgent() + u' ' + applicationName);

    // The gate is this object's: it must outlive the profile that asks it.
    profile_->setUrlRequestInterceptor(new RequestGate(this, &listener_));

    view_ = new QWebEngineView(parent);
    page_ = new PolicyPage(profile_, view_, &listener_);
    view_->setPage(page_);
    new InputWatch(view_, &listener_);
    // Windows come only from the user's click (PolicyPage::windowRequested).
    page_->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    // A link of a scheme the engine does not show goes to the desktop once accepted: every
    // one is asked about, however it came, rather than let through where the engine thinks
    // the user asked, or dropped unasked where it thinks not.
    page_->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);

    connect(page_, &QWebEnginePage::loadStarted, this, [this] {
        if (listener_.loadStarted)
            listener_.loadStarted();
    });
    connect(page_, &QWebEnginePage::loadProgress, this, [this](int percent) {
        if (listener_.loadProgress)
            listener_.loadProgress(percent);
    });
    connect(page_, &QWebEnginePage::urlChanged, this, [this](const QUrl &url) {
        if (listener_.urlChanged)
            listener_.urlChanged(url);
    });
    connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (listener_.loadFinished)
            listener_.loadFinished(ok);
    });
    // The page's downloads are the app's to fetch with its own session and to keep where it
    // keeps files; the engine would otherwise drop them, or write them anywhere.
    connect(profile_, &QWebEngineProfile::downloadRequested, this, [this](QWebEngineDownloadRequest *download) {
        if (!download || download->page() != page_)
            return;
        const QUrl url = download->url();
        const QString name = download->suggestedFileName();
        download->cancel();
        // A refresh, a script or a frame of the page asks for nothing by itself.
        if (!static_cast<PolicyPage *>(page_)->takeClickedDownload())
            return;
        if (listener_.downloadRequested)
            listener_.downloadRequested(url, name);
    });
    QWebEngineCookieStore *store = profile_->cookieStore();
    connect(store, &QWebEngineCookieStore::cookieAdded, this, [this](const QNetworkCookie &cookie) {
        if (listener_.cookieAdded)
            listener_.cookieAdded(cookie);
    });
    connect(store, &QWebEngineCookieStore::cookieRemoved, this, [this](const QNetworkCookie &cookie) {
        if (listener_.cookieRemoved)
            listener_.cookieRemoved(cookie);
    });
    store->loadAllCookies();
}

EnginePage::~EnginePage()
{
    // Nothing reports any more, and the page must go before its profile, or the engine
    // keeps the profile's data alive.
    listener_ = {};
    disconnect(profile_->cookieStore(), nullptr, this, nullptr);
    delete view_;
    view_ = nullptr;
    page_ = nullptr;
    delete profile_;
    profile_ = nullptr;
}

QWidget *EnginePage::widget() const { return view_; }

void EnginePage::load(const QUrl &url) { page_->load(url); }
void EnginePage::reload() { page_->triggerAction(QWebEnginePage::Reload); }
void EnginePage::stop() { page_->triggerAction(QWebEnginePage::Stop); }
QUrl EnginePage::url() const { return page_->url(); }
QString EnginePage::title() const { return page_->title(); }
QString EnginePage::userAgent() const { return profile_->httpUserAgent(); }

void EnginePage::runJavaScript(const QString &script, std::function<void(const QVariant &)> callback)
{
    // The app's own scripts run in a world of their own: they share the page's document
    // but not its scripts' globals, and they still run when the page's scripts are off.
    if (!callback) {
        page_->runJavaScript(script, QWebEngineScript::ApplicationWorld);
        return;
    }
    QPointer<EnginePage> guard(this);
    page_->runJavaScript(script, QWebEngineScript::ApplicationWorld, [guard, callback = std::move(callback)](const QVariant &result) {
        if (guard)
            callback(result);
    });
}

void EnginePage::clearWebData()
{
    profile_->cookieStore()->deleteAllCookies();
    profile_->clearHttpCache();
    profile_->clearAllVisitedLinks();
}

} // namespace platform

namespace platform {

void EnginePage::setHtml(const QString &html, const QUrl &baseUrl) { page_->setHtml(html, baseUrl); }

void EnginePage::setJavaScriptEnabled(bool enabled)
{
    page_->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, enabled);
}

void EnginePage::setCookie(const QNetworkCookie &cookie) { profile_->cookieStore()->setCookie(cookie); }

} // namespace platform
