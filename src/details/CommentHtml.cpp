#include "details/CommentHtml.h"

#include "platform/core/HtmlDocument.h"
#include "platform/core/Origin.h"

#include <QRegularExpression>
#include <QUrl>

using platform::HtmlDocument;
using platform::Json;

namespace {

const QString kAttachmentMark = QStringLiteral("secure/attachment/");
const QString kThumbnailMark = QStringLiteral("/thumbnail/");
const QString kUnrolledPictureStyle = QStringLiteral("border: 0px solid black");

QString escaped(const QString &text) { return text.toHtmlEscaped(); }

// The media address of an attachment address, when the request's files know it.
std::optional<QString> mediaFor(const CommentHtml::Site &site, const QString &address)
{
    if (!site.mediaFiles)
        return std::nullopt;
    const std::optional<QString> id = CommentHtml::attachmentId(address);
    if (!id)
        return std::nullopt;
    const std::optional<Json> entry = CommentHtml::matchingEntry(site.mediaFiles, *id);
    return entry ? CommentHtml::mediaAddress(site, *entry) : std::nullopt;
}

// Puts markup where the picture stands; the number of pictures that went with it. A
// picture holds none in HTML, but a name the parser does not know as a picture's ("a:img")
// keeps what follows inside it, and those come next in the document's list of pictures:
// the caller skips them rather than touch what is gone.
qsizetype replacePicture(HtmlDocument::Element &picture, const QString &markup)
{
    const qsizetype inside = picture.descendants(QStringLiteral("img")).size();
    return picture.replaceWith(markup.toUtf8()) ? inside : 0;
}

bool isValidUrlText(const QString &text) { return !text.isEmpty() && QUrl(text, QUrl::StrictMode).isValid(); }

void rewriteServer(HtmlDocument &document, const CommentHtml::Site &site)
{
    const QString origin = CommentHtml::originOf(site.address);
    if (origin.isEmpty())
        return;
    for (HtmlDocument::Element &link : document.elements(QStringLiteral("a"))) {
        const std::optional<QString> href = link.attribute(QStringLiteral("href"));
        if (!href || link.attribute(QStringLiteral("class")) == QStringLiteral("external-link"))
            continue;
        if (const std::optional<QString> resolved = CommentHtml::resolvedOnSite(*href, origin))
            link.setAttribute(QStringLiteral("href"), *resolved);
    }
    QList<HtmlDocument::Element> pictures = document.elements(QStringLiteral("img"));
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        HtmlDocument::Element &picture = pictures[i];
        const std::optional<QString> src = picture.attribute(QStringLiteral("src"));
        if (!src || src->trimmed().isEmpty())
            continue;
        const QString target = CommentHtml::resolvedOnSite(*src, origin).value_or(*src);
        // A thumbnail, or a picture that is a link already, only needs its address: the
        // link around it takes the tap, and links do not nest.
        if (src->contains(kThumbnailMark) || picture.hasAncestor(QStringLiteral("a"))) {
            if (target != *src)
                picture.setAttribute(QStringLiteral("src"), target);
            continue;
        }
        i += replacePicture(picture, QStringLiteral("<a href=\"%1\"><img src=\"%1\" class=\"unique\" style=\"%2\"></a>")
                                         .arg(escaped(target), kUnrolledPictureStyle));
    }
}

void rewriteCloud(HtmlDocument &document, const CommentHtml::Site &site)
{
    for (HtmlDocument::Element &link : document.elements(QStringLiteral("a"))) {
        const QString href = link.attribute(QStringLiteral("href")).value_or(QString());
        QString thumbnailTarget = href;
        if (href.contains(kAttachmentMark) && isValidUrlText(href)) {
            if (const std::optional<QString> media = mediaFor(site, href)) {
                thumbnailTarget = *media;
                link.setAttribute(QStringLiteral("href"), CommentHtml::resolvedOnSite(href, site.address).value_or(href));
            }
        }
        const QList<HtmlDocument::Element> pictures = link.descendants(QStringLiteral("img"));
        if (pictures.isEmpty() || thumbnailTarget.isEmpty())
            continue;
        HtmlDocument::Element first = pictures.first();
        if (first.attribute(QStringLiteral("src")).value_or(QString()).contains(kThumbnailMark))
            first.setAttribute(QStringLiteral("src"), thumbnailTarget);
    }

    if (site.mediaFiles) {
        QList<HtmlDocument::Element> pictures = document.elements(QStringLiteral("img"));
        for (qsizetype i = 0; i < pictures.size(); ++i) {
            HtmlDocument::Element &picture = pictures[i];
            const QString src = picture.attribute(QStringLiteral("src")).value_or(QString());
            if (src.contains(kThumbnailMark) || !src.contains(kAttachmentMark))
                continue;
            const std::optional<QString> media = mediaFor(site, src);
            if (!media)
                continue;
            if (picture.hasAncestor(QStringLiteral("a"))) {
                picture.setAttribute(QStringLiteral("src"), *media);
                continue;
            }
            const QString file = CommentHtml::resolvedOnSite(src, site.address).value_or(src);
            i += replacePicture(picture, QStringLiteral("<a href=\"%1\"><img src=\"%2\" class=\"unique\" style=\"%3\"></a>")
                                             .arg(escaped(file), escaped(*media), kUnrolledPictureStyle));
        }
    }

    // An object replaced takes the objects inside it along: they are skipped.
    QList<HtmlDocument::Element> gone;
    for (HtmlDocument::Element &object : document.elements(QStringLiteral("object"))) {
        if (gone.contains(object))
            continue;
        QString src;
        for (const HtmlDocument::Element &embed : object.descendants(QStringLiteral("embed")))
            if (const std::optional<QString> value = embed.attribute(QStringLiteral("src"))) {
                src = *value;
                break;
            }
        if (!src.contains(kAttachmentMark) || !isValidUrlText(src) || !mediaFor(site, src))
            continue;
        const QString link = CommentHtml::resolvedOnSite(src, site.address).value_or(src);
        const QString name = QUrl(link).fileName();
        gone += object.descendants(QStringLiteral("object"));
        object.replaceWith(
            QStringLiteral("<a href=\"%1\">%2</a>").arg(escaped(link), escaped(name.isEmpty() ? link : name)).toUtf8());
    }
}

} // namespace

QString CommentHtml::rewrite(HtmlDocument &document, const Site &site)
{
    if (site.cloud)
        rewriteCloud(document, site);
    else
        rewriteServer(document, site);
    return QString::fromUtf8(document.bodyHtml());
}

QString CommentHtml::originOf(const QString &siteAddress)
{
    return platform::Origin(siteAddress).toString();
}

std::optional<QString> CommentHtml::resolvedOnSite(const QString &value, const QString &base)
{
    const QString text = value.trimmed();
    if (text.isEmpty() || text.startsWith(u'#'))
        return std::nullopt;
    const QUrl reference(text);
    if (!reference.isValid() || !reference.scheme().isEmpty())
        return std::nullopt;
    QUrl root(base.trimmed());
    if (!root.isValid() || root.scheme().isEmpty() || root.host().isEmpty())
        return std::nullopt;
    // A path relative to the site address stays under it, as the site's own pages do.
    if (!root.path().endsWith(u'/'))
        root.setPath(root.path() + u'/');
    return root.resolved(reference).toString(QUrl::FullyEncoded);
}

std::optional<QString> CommentHtml::attachmentId(const QString &address)
{
    const qsizetype at = address.indexOf(kAttachmentMark);
    if (at < 0)
        return std::nullopt;
    const qsizetype from = at + kAttachmentMark.size();
    const qsizetype slash = address.indexOf(u'/', from);
    if (slash < 0)
        return std::nullopt;
    return address.mid(from, slash - from);
}

std::optional<Json> CommentHtml::matchingEntry(const std::optional<QList<Json>> &mediaFiles, const QString &id)
{
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    if (!mediaFiles || !wholeNumber.match(id).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 wanted = id.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    for (const Json &entry : *mediaFiles)
        if (entry["attachmentId"].integer() == wanted)
            return entry;
    return std::nullopt;
}

bool CommentHtml::takesReadToken(const QString &siteAddress, const QString &endpoint)
{
    // The token reads every file of the request: over plain http anyone on the way reads it
    // too, unless it goes back to the site itself. A user-info part hides the real host.
    const platform::Origin to(endpoint.trimmed());
    if (!to.isValid() || to.hasUserInfo())
        return false;
    return to.isSecure() || to == platform::Origin(siteAddress);
}

std::optional<QString> CommentHtml::mediaAddress(const Site &site, const Json &entry)
{
    const std::optional<QString> fileId = entry["attachmentMediaApiId"].string();
    if (!site.endpointUrl || !site.token || !site.clientId || !fileId || fileId->isEmpty()
        || !takesReadToken(site.address, *site.endpointUrl))
        return std::nullopt;
    QString endpoint = *site.endpointUrl;
    while (endpoint.endsWith(u'/'))
        endpoint.chop(1);
    const auto part = [](const QString &text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
    return endpoint + QStringLiteral("/file/") + part(*fileId) + QStringLiteral("/image?height=90&width=90&token=")
           + part(*site.token) + QStringLiteral("&client=") + part(*site.clientId);
}
