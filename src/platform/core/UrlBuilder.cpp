#include "platform/core/UrlBuilder.h"

#include "platform/core/PercentEncoding.h"

namespace platform {

UrlBuilder::UrlBuilder(const QUrl &base)
{
    origin_ = base.toEncoded(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    path_ = base.path(QUrl::FullyEncoded).toLatin1();
    hasQuery_ = base.hasQuery();
    query_ = base.query(QUrl::FullyEncoded).toLatin1();
    hasFragment_ = base.hasFragment();
    fragment_ = base.fragment(QUrl::FullyEncoded).toLatin1();
}

// QUrl's own tolerant parsing of text encodes every '%' again once it meets one stray '%',
// so the text is made strictly encoded here first, keeping the escapes it has.
UrlBuilder::UrlBuilder(const QString &base)
    : UrlBuilder(QUrl::fromEncoded(PercentEncoding::keepEncoded(base, "/?#[]"), QUrl::TolerantMode))
{
}

void UrlBuilder::appendPath(const QByteArray &encoded)
{
    if (!path_.endsWith('/'))
        path_.append('/');
    path_.append(encoded.startsWith('/') ? encoded.mid(1) : encoded);
}

void UrlBuilder::appendQuery(const QByteArray &encoded)
{
    if (encoded.isEmpty())
        return;
    if (!query_.isEmpty())
        query_.append('&');
    query_.append(encoded);
    hasQuery_ = true;
}

UrlBuilder &UrlBuilder::segment(const QString &segment)
{
    // "." and ".." would be taken as dot-segments and move the request to another path.
    // An escaped dot does not help (QUrl decodes "%2E" back), so such a URL is refused.
    if (segment == u"." || segment == u"..")
        dotSegment_ = true;
    appendPath(PercentEncoding::component(segment));
    return *this;
}

UrlBuilder &UrlBuilder::segments(const QStringList &segments)
{
    for (const QString &s : segments)
        segment(s);
    return *this;
}

UrlBuilder &UrlBuilder::encodedPath(const QString &tail)
{
    QString path = tail;
    const qsizetype hash = path.indexOf(u'#');
    if (hash >= 0) {
        fragment_ = PercentEncoding::keepEncoded(path.mid(hash + 1), "/?");
        hasFragment_ = true;
        path.truncate(hash);
    }
    const qsizetype question = path.indexOf(u'?');
    if (question >= 0) {
        appendQuery(PercentEncoding::keepEncoded(path.mid(question + 1), "/?"));
        hasQuery_ = true;
        path.truncate(question);
    }
    if (!path.isEmpty())
        appendPath(PercentEncoding::keepEncoded(path, "/"));
    return *this;
}

UrlBuilder &UrlBuilder::query(const QString &name, const QString &value)
{
    appendQuery(PercentEncoding::query({{name, value}}));
    return *this;
}

UrlBuilder &UrlBuilder::query(const QList<QPair<QString, QString>> &items)
{
    appendQuery(PercentEncoding::query(items));
    return *this;
}

QByteArray UrlBuilder::toEncoded() const
{
    QByteArray out = origin_ + path_;
    if (hasQuery_)
        out += '?' + query_;
    if (hasFragment_)
        out += '#' + fragment_;
    return out;
}

QUrl UrlBuilder::build() const
{
    if (dotSegment_)
        return {};
    return QUrl::fromEncoded(toEncoded(), QUrl::StrictMode);
}

} // namespace platform
