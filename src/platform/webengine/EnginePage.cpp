#include "platform/webengine/EnginePage.h"

#include <QPointer>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace platform {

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
    page_ = new QWebEnginePage(profile_, view_);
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
    if (!callback) {
        page_->runJavaScript(script);
        return;
    }
    QPointer<EnginePage> guard(this);
    page_->runJavaScript(script, [guard, callback = std::move(callback)](const QVariant &result) {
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
