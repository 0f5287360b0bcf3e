#include "platform/ui/WebProfile.h"

#include "platform/ui/WebEngineLoader.h"
#include "platform/ui/WebEngineModule.h"

#include <QPointer>

namespace platform {

namespace {

QList<QPointer<WebProfile>> &registry()
{
    static QList<QPointer<WebProfile>> profiles;
    return profiles;
}

} // namespace

WebProfile::WebProfile(QObject *parent) : QObject(parent) { registry().append(this); }

WebProfile::~WebProfile()
{
    registry().removeAll(QPointer<WebProfile>(this));
    registry().removeAll(QPointer<WebProfile>());
}

QString WebProfile::userAgent() const { return page_ ? page_->userAgent() : QString(); }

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
    if (!used_ || !page_)
        return;
    page_->clearWebData();
    // The store confirms removals later; nobody may read a cookie that is on its way out.
    if (!cookies_.isEmpty()) {
        cookies_.clear();
        emit cookiesChanged();
    }
}

void WebProfile::clearAllWebData()
{
    if (!isEngineLoaded())
        return;
    for (WebProfile *profile : liveProfiles())
        profile->clearWebData();
}

bool WebProfile::isEngineLoaded() { return WebEngineLoader::isLoaded(); }

QList<WebProfile *> WebProfile::liveProfiles()
{
    QList<WebProfile *> out;
    for (const QPointer<WebProfile> &profile : std::as_const(registry()))
        if (profile)
            out.append(profile.data());
    return out;
}

} // namespace platform
