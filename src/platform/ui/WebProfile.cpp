#include "platform/ui/WebProfile.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

Q_LOGGING_CATEGORY(lcWebProfile, "kelvaron.ui.web")

namespace platform {

namespace {

bool &engineLoaded()
{
    static bool loaded = false;
    return loaded;
}

QList<QPointer<WebProfile>> &registry()
{
    static QList<QPointer<WebProfile>> profiles;
    return profiles;
}

} // namespace

WebProfile::WebProfile(const QString &applicationName, QObject *parent) : QObject(parent)
{
    if (!engineLoaded() && !QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts))
        qCWarning(lcWebProfile) << "the web engine starts without Qt::AA_ShareOpenGLContexts set";
    engineLoaded() = true;
    // A profile without a storage name is off the record.
    profile_ = new QWebEngineProfile(this);
    profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    if (!applicationName.isEmpty())
        profile_->setHttpUserAgent(profile_->httpUserAgent() + u' ' + applicationName);

    QWebEngineCookieStore *store = profile_->cookieStore();
    connect(store, &QWebEngineCookieStore::cookieAdded, this, &WebProfile::cookieAdded);
    connect(store, &QWebEngineCookieStore::cookieRemoved, this, &WebProfile::cookieRemoved);
    store->loadAllCookies();
    registry().append(this);
}

WebProfile::~WebProfile()
{
    registry().removeAll(QPointer<WebProfile>(this));
    registry().removeAll(QPointer<WebProfile>());
}

QString WebProfile::userAgent() const { return profile_->httpUserAgent(); }

void WebProfile::cookieAdded(const QNetworkCookie &cookie)
{
    for (QNetworkCookie &known : cookies_) {
        if (known.hasSameIdentifier(cookie)) {
            known = cookie;
            emit cookiesChanged();
            return;
        }
    }
    cookies_.append(cookie);
    emit cookiesChanged();
}

void WebProfile::cookieRemoved(const QNetworkCookie &cookie)
{
    const qsizetype before = cookies_.size();
    cookies_.removeIf([&cookie](const QNetworkCookie &known) { return known.hasSameIdentifier(cookie); });
    if (cookies_.size() != before)
        emit cookiesChanged();
}

void WebProfile::clearWebData()
{
    if (!used_)
        return;
    profile_->cookieStore()->deleteAllCookies();
    profile_->clearHttpCache();
    profile_->clearAllVisitedLinks();
    // The store confirms removals later; nobody may read a cookie that is on its way out.
    if (!cookies_.isEmpty()) {
        cookies_.clear();
        emit cookiesChanged();
    }
}

void WebProfile::clearAllWebData()
{
    if (!engineLoaded())
        return;
    for (WebProfile *profile : liveProfiles())
        profile->clearWebData();
}

bool WebProfile::isEngineLoaded() { return engineLoaded(); }

QList<WebProfile *> WebProfile::liveProfiles()
{
    QList<WebProfile *> out;
    for (const QPointer<WebProfile> &profile : std::as_const(registry()))
        if (profile)
            out.append(profile.data());
    return out;
}

} // namespace platform
