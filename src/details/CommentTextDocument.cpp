#include "details/CommentTextDocument.h"

#include "site/RestApi.h"
#include "site/RestCall.h"
#include "ui/ImageCache.h"

#include <QTextCursor>
#include <QTextImageFormat>

namespace {

// What a picture shows while it is on its way or when there is none: nothing.
QImage nothing()
{
    QImage blank(1, 1, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    return blank;
}

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

} // namespace

CommentTextDocument::CommentTextDocument(QObject *parent) : QTextDocument(parent) {}

QSize CommentTextDocument::fittedSize(const QSize &picture, const QSize &box)
{
    if (picture.isEmpty())
        return picture;
    if (picture.width() <= box.width() && picture.height() <= box.height())
        return picture;
    return picture.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QVariant CommentTextDocument::loadResource(int type, const QUrl &name)
{
    if (type != QTextDocument::ImageResource)
        return {};
    const QUrl address = baseUrl().resolved(name);
    if (!isWebAddress(address) || failed_.contains(address))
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
