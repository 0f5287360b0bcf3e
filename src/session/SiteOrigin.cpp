#include "session/SiteOrigin.h"

#include "platform/core/Origin.h"
#include "session/LoginFunctions.h"

bool SiteOrigin::same(const QUrl &a, const QUrl &b) { return platform::Origin(a) == platform::Origin(b); }

bool SiteOrigin::same(const QString &a, const QString &b) { return same(QUrl(a.trimmed()), QUrl(b.trimmed())); }

bool SiteOrigin::sameSite(const QString &a, const QString &b)
{
    const auto path = [](const QString &address) {
        QString p = QUrl(address.trimmed()).path().toLower();
        while (p.endsWith(u'/'))
            p.chop(1);
        return p;
    };
    return same(a, b) && path(a) == path(b);
}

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
    // A name with a user-info part hides where it leads: it names nothing usable.
    if (!named || of(*named).isEmpty() || platform::Origin(*named).hasUserInfo())
        return {probed, false};
    if (!same(probed, *named))
        return {*named, true};
    const QString path = QUrl(named->trimmed()).path(QUrl::FullyEncoded).toLower();
    return {LoginFunctions::droppingTrailingSlash(of(probed) + path), false};
}
