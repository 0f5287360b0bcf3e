#include "ui/ImageViewExtension.h"

#include "platform/core/UrlBuilder.h"
#include "platform/ui/Images.h"
#include "site/Networking.h"
#include "ui/ImageCache.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVariant>

namespace {

const char *const kAddressProperty = "kelvaronImageAddress";

QUrl urlOf(const QString &address)
{
    if (address.trimmed().isEmpty())
        return {};
    const QUrl url = platform::UrlBuilder(address).build();
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return {};
    return url;
}

void show(QLabel *imageView, const QImage &picture, const QSize &size, bool keepOriginal)
{
    if (keepOriginal || size.isEmpty()) {
        imageView->setPixmap(QPixmap::fromImage(picture));
        return;
    }
    // Stretched into exactly that size, drawn at the screen's density so it stays sharp.
    const qreal dpr = imageView->devicePixelRatioF();
    QPixmap drawn(size * dpr);
    drawn.setDevicePixelRatio(dpr);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), picture);
    painter.end();
    imageView->setPixmap(drawn);
}

void showPlaceholder(QLabel *imageView, const QString &placeholder, const QSize &size)
{
    imageView->setPixmap(platform::Images::findPixmap(placeholder, size));
}

} // namespace

void ImageViewExtension::loadImage(QLabel *imageView, const QString &urlString, const QString &placeholder,
                                   const QSize &size, bool keepOriginal)
{
    if (!imageView)
        return;
    imageView->setProperty(kAddressProperty, urlString);
    const QUrl url = urlOf(urlString);
    if (url.isEmpty()) {
        showPlaceholder(imageView, placeholder, size);
        return;
    }
    const QImage cached = sharedImageCache().object(urlString);
    if (!cached.isNull()) {
        show(imageView, cached, size, keepOriginal);
        return;
    }
    QPointer<QLabel> view(imageView);
    Networking().download(url, imageView, [view, urlString, placeholder, size, keepOriginal](const Result<QByteArray> &result) {
        if (!view)
            return;
        const QImage picture = result.isSuccess() ? QImage::fromData(*result.value()) : QImage();
        if (!picture.isNull())
            sharedImageCache().setObject(picture, urlString);
        if (loadingAddress(view) != urlString)
            return;
        if (picture.isNull())
            showPlaceholder(view, placeholder, size);
        else
            show(view, picture, size, keepOriginal);
    });
}

void ImageViewExtension::forgetAddress(QLabel *imageView)
{
    if (imageView)
        imageView->setProperty(kAddressProperty, QVariant());
}

QString ImageViewExtension::loadingAddress(const QLabel *imageView)
{
    return imageView ? imageView->property(kAddressProperty).toString() : QString();
}
