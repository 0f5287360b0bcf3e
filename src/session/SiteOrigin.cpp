#include "session/SiteOrigin.h"

#include "platform/core/Origin.h"
#include "session/LoginFunctions.h"

bool SiteOrigin::same(const QUrl &a, const QUrl &b) { return platform::Origin(a) == platform::Origin(b); }

bool SiteOrigin::same(const QString &a, const QString &b) { return same(QUrl(a.trimmed()), QUrl(b.trimmed())); }

QString SiteOrigin::of(const QString &address)
{
    const QUrl url(address.trimmed());
    if (!url.isValid() || url.host().isEmpty())
        return {};
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment
                        | QUrl::StripTrailingSlash)
        .toLower();
}

SiteOrigin::Stored SiteOrigin::storedSite(const QString &probed, const std::optional<QString> &named)
{
    if (!named || of(*named).isEmpty())
        return {probed, false};
    if (!same(probed, *named))
        return {*named, true};
    const QString path = QUrl(named->trimmed()).path(QUrl::FullyEncoded).toLower();
    return {LoginFunctions::droppingTrailingSlash(of(probed) + path), false};
}
