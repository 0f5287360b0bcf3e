#include "platform/core/Origin.h"

namespace platform {

Origin::Origin(const QUrl &url)
{
    if (!url.isValid())
        return;
    scheme_ = url.scheme().toLower();
    QString host = url.host(QUrl::FullyEncoded).toLower();
    // "desk.example.com." names the same host as "desk.example.com": a resolver reads both alike.
    while (host.endsWith(u'.'))
        host.chop(1);
    host_ = host;
    port_ = url.port(defaultPort(scheme_));
    // Even an empty one ("https://@host"): whoever wrote it meant the reader to look past it.
    userInfo_ = url.authority(QUrl::FullyEncoded).contains(u'@');
}

Origin::Origin(const QString &address) : Origin(QUrl(address.trimmed())) {}

bool Origin::operator==(const Origin &other) const
{
    return isValid() && other.isValid() && scheme_ == other.scheme_ && host_ == other.host_ && port_ == other.port_;
}

bool Origin::sameHost(const Origin &other) const { return isValid() && other.isValid() && host_ == other.host_; }

bool Origin::receivesCookiesOf(const QString &cookieDomain) const
{
    QString domain = cookieDomain.trimmed();
    const bool wide = domain.startsWith(u'.');
    if (wide)
        domain.remove(0, 1);
    domain = QString::fromLatin1(QUrl::toAce(domain)).toLower();
    while (domain.endsWith(u'.'))
        domain.chop(1);
    if (host_.isEmpty() || domain.isEmpty())
        return false;
    return host_ == domain || (wide && host_.endsWith(u'.' + domain));
}

QString Origin::toString() const
{
    if (!isValid())
        return {};
    const QString host = host_.contains(u':') ? QString(u'[' + host_ + u']') : host_;
    QString text = scheme_ + QStringLiteral("://") + host;
    if (port_ != -1 && port_ != defaultPort(scheme_))
        text += u':' + QString::number(port_);
    return text;
}

int Origin::defaultPort(const QString &scheme)
{
    if (scheme.compare(u"https", Qt::CaseInsensitive) == 0 || scheme.compare(u"wss", Qt::CaseInsensitive) == 0)
        return 443;
    if (scheme.compare(u"http", Qt::CaseInsensitive) == 0 || scheme.compare(u"ws", Qt::CaseInsensitive) == 0)
        return 80;
    return -1;
}

} // namespace platform
