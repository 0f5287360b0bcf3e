#include "details/CommentTextDocument.h"

#include "platform/core/Origin.h"
#include "site/RestApi.h"
#include "site/RestCall.h"
#include "platform/ui/NamedColors.h"
#include "ui/ImageCache.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>
#include <QTextImageFormat>

#include <algorithm>

namespace {

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return isWebAddress(a) && isWebAddress(b) && platform::Origin(a) == platform::Origin(b);
}

QString linkText(const QUrl &address)
{
    const QString name = address.fileName();
    return name.isEmpty() ? address.host() : name;
}

} // namespace

CommentTextDocument::CommentTextDocument(QObject *parent) : platform::SiteHtmlDocument(parent) {}

QSize CommentTextDocument::fittedSize(const QSize &picture, const QSize &box)
{
    if (picture.isEmpty())
        return picture;
    if (picture.width() <= box.width() && picture.height() <= box.height())
        return picture;
    return picture.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage CommentTextDocument::picture(const QUrl &name)
{
    const QUrl address = baseUrl().resolved(name);
    if (!isPictureAllowed(address) || failed_.contains(address))
        return nothing();
    const QImage cached = sharedImageCache().object(address.toString(QUrl::FullyEncoded));
    if (!cached.isNull()) {
        const QImage fitted = cached.scaled(fittedSize(cached.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        addResource(QTextDocument::ImageResource, name, fitted);
        return fitted;
    }
    fetch(address);
    return nothing();
}

bool CommentTextDocument::isPictureAllowed(const QUrl &address) const
{
    if (sameOrigin(address, baseUrl()))
        return true;
    return std::any_of(pictureOrigins_.begin(), pictureOrigins_.end(),
                       [&](const QUrl &origin) { return sameOrigin(address, origin); });
}

int CommentTextDocument::linkForeignPictures()
{
    struct Foreign {
        int position;
        QUrl address;
    };
    QList<Foreign> found;
    for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            const QUrl address = baseUrl().resolved(QUrl(fragment.charFormat().toImageFormat().name()));
            if (!isWebAddress(address) || isPictureAllowed(address))
                continue;
            // A fragment holds one picture per character when they share a format.
            for (int i = 0; i < fragment.length(); ++i)
                found.append({fragment.position() + i, address});
        }
    }
    // From the end, so that the positions before stay where they were.
    for (auto it = found.crbegin(); it != found.crend(); ++it) {
        QTextCharFormat link;
        link.setAnchor(true);
        link.setAnchorHref(it->address.toString(QUrl::FullyEncoded));
        link.setFontUnderline(true);
        link.setForeground(platform::NamedColors::color(QStringLiteral("LinkColor")));
        link.setToolTip(it->address.toDisplayString());
        QTextCursor cursor(this);
        cursor.setPosition(it->position);
        cursor.setPosition(it->position + 1, QTextCursor::KeepAnchor);
        cursor.insertText(linkText(it->address), link);
    }
    return int(found.size());
}

void CommentTextDocument::fetch(const QUrl &address)
{
    if (pending_.contains(address))
        return;
    pending_.insert(address);
    RestCall call(this, "GET", address);
    // A comment may hold many pictures: only failures are worth a log entry.
    call.successMessage.clear();
    RestApi::bytes(call)
        .done(this, [this, address](const QByteArray &body) { settle(address, QImage::fromData(body)); })
        .catchError(this, [this, address](const HttpErrorHandler &) { settle(address, QImage()); });
}

void CommentTextDocument::settle(const QUrl &address, const QImage &picture)
{
    pending_.remove(address);
    if (picture.isNull()) {
        failed_.insert(address);
    } else {
        sharedImageCache().setObject(picture, address.toString(QUrl::FullyEncoded));
        // The document asks again for the address it holds, resolved or not.
        addResource(QTextDocument::ImageResource, address,
                    picture.scaled(fittedSize(picture.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    // The pictures that wait for this one are laid out again with their real size.
    markContentsDirty(0, characterCount());
    emit pictureSettled(address, !picture.isNull());
}
