#include "site/CommonLinks.h"

#include "platform/core/HtmlDocument.h"
#include "platform/core/PercentEncoding.h"
#include "site/Common.h"

#include <QUrl>
#include <QUrlQuery>

namespace {

// Whether a link's value names a place on the site that only the site can resolve.
bool isSiteRelative(const QString &value)
{
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
        return false;
    const QUrl url(trimmed);
    // A scheme of its own (http:, mailto:, data:, ...) makes it absolute; an address that
    // does not even parse is left for the reader to judge.
    return url.isValid() && url.isRelative() && url.host().isEmpty();
}


} // namespace

CommonLinks::CommonLinks(const Common &common) : entityInfo_(common.entityInfo) {}

CommonLinks::CommonLinks(std::shared_ptr<UserInfo> entityInfo) : entityInfo_(std::move(entityInfo)) {}

QString CommonLinks::siteAddress() const
{
    QString site = entityInfo_ && entityInfo_->url ? entityInfo_->url->trimmed() : QString();
    while (site.endsWith(u'/'))
        site.chop(1);
    return site;
}

QString CommonLinks::absolutizeHtmlLinks(const QString &html) const
{
    const QString site = siteAddress();
    // The site as the folder relative references are read against, so "a/b" of a site
    // with a context path ("https://host/jira") stays under that path.
    const QUrl base(site + u'/');
    if (site.isEmpty() || !base.isValid() || base.isRelative())
        return html;
    std::optional<platform::HtmlDocument> document = platform::HtmlDocument::parseFragment(html.toUtf8());
    if (!document)
        return html;

    const auto resolve = [&base](const QString &value) { return base.resolved(QUrl(value.trimmed())); };
    int changed = document->rewriteAttribute(QStringLiteral("a"), QStringLiteral("href"),
                                             [&](const QString &value) -> std::optional<QString> {
                                                 if (!isSiteRelative(value))
                                                     return std::nullopt;
                                                 return resolve(value).toString(QUrl::FullyEncoded);
                                             });
    changed += document->rewriteAttribute(QStringLiteral("img"), QStringLiteral("src"),
                                          [&](const QString &value) -> std::optional<QString> {
                                              if (!isSiteRelative(value))
                                                  return std::nullopt;
                                              QUrl url = resolve(value);
                                              // The site's avatar and attachment servlets
                                              // answer these with a small PNG.
                                              const QString small = QStringLiteral("format=png&size=xsmall");
                                              url.setQuery(url.hasQuery() ? url.query(QUrl::FullyEncoded) + u'&' + small
                                                                          : small,
                                                           QUrl::StrictMode);
                                              return url.toString(QUrl::FullyEncoded);
                                          });
    // Serialising normalises the markup, so a text with nothing to resolve stays as it came.
    if (changed == 0)
        return html;
    return QString::fromUtf8(document->html());
}

QString CommonLinks::requestTypeIconURL(const QString &avatarId) const
{
    const QString site = siteAddress();
    if (site.isEmpty() || avatarId.trimmed().isEmpty())
        return {};
    return site
           + QStringLiteral("/servicedesk/customershim/secure/viewavatar?avatarType=SD_REQTYPE&size=xxxlarge&format=png&avatarId=")
           + QString::fromLatin1(platform::PercentEncoding::component(avatarId.trimmed()));
}
