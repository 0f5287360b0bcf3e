#include "platform/webengine/EnginePage.h"

#include <QPointer>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace platform {

namespace {

// Asks the listener about every navigation of the main frame.
class PolicyPage final : public QWebEnginePage {
public:
    PolicyPage(QWebEngineProfile *profile, QObject *parent, const WebEnginePage::Listener *listener)
        : QWebEnginePage(profile, parent), listener_(listener)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (!isMainFrame || !listener_->acceptNavigation)
            return true;
        return listener_->acceptNavigation(url, type == NavigationTypeLinkClicked);
    }

    // A link that asks for a new window opens in this page: the app shows one page at a time.
    QWebEnginePage *createWindow(WebWindowType) override { return this; }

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

    view_ = new QWebEngineView(parent);
    page_ = new PolicyPage(profile_, view_, &listener_);
    view_->setPage(page_);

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
