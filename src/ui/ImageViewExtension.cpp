#include "ui/ImageViewExtension.h"

#include "platform/core/UrlBuilder.h"
#include "platform/ui/Images.h"
#include "site/Networking.h"
#include "ui/ImageCache.h"

#include <QCoreApplication>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVariant>

namespace {

const char *const kAddressProperty = "kelvaronImageAddress";
const char *const kRoundProperty = "kelvaronImageRound";

QUrl imageViewExtensionUrlOf(const QString &address)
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
    const QRectF bounds(QPointF(0, 0), QSizeF(size));
    if (imageView->property(kRoundProperty).toBool())
        platform::Images::drawRound(painter, bounds, picture);
    else
        painter.drawImage(bounds, picture);
    painter.end();
    imageView->setPixmap(drawn);
}

void showPlaceholder(QLabel *imageView, const QString &placeholder, const QSize &size)
{
    const QPixmap drawn = platform::Images::findPixmap(placeholder, size);
    if (imageView->property(kRoundProperty).toBool() && !size.isEmpty() && !drawn.isNull())
        show(imageView, drawn.toImage(), size, false);
    else
        imageView->setPixmap(drawn);
}

// A view waiting for the picture of an address, and how it shows it.
struct Waiter {
    QPointer<QLabel> view;
    QString placeholder;
    QSize size;
    bool keepOriginal = false;
};

// The addresses being downloaded and the views waiting for each: a list that shows one
// avatar on many rows asks for it once.
QHash<QString, QList<Waiter>> &inFlight()
{
    static QHash<QString, QList<Waiter>> waiting;
    return waiting;
}

// The downloads belong to the application, not to the view that asked first: a row that
// goes must not take the answer other rows wait for with it.
QObject *downloads()
{
    static QPointer<QObject> context;
    if (!context) {
        // The downloads of a context that has gone will never answer.
        inFlight().clear();
        context = new QObject(QCoreApplication::instance());
    }
    return context;
}

void answered(const QString &address, const QImage &picture)
{
    if (!picture.isNull())
        sharedImageCache().setObject(picture, address);
    const QList<Waiter> waiters = inFlight().take(address);
    for (const Waiter &waiter : waiters) {
        if (!waiter.view || ImageViewExtension::loadingAddress(waiter.view) != address)
            continue;
        if (picture.isNull())
            showPlaceholder(waiter.view, waiter.placeholder, waiter.size);
        else
            show(waiter.view, picture, waiter.size, waiter.keepOriginal);
    }
}

} // namespace

void ImageViewExtension::loadImage(QLabel *imageView, const QString &urlString, const QString &placeholder,
                                   const QSize &size, bool keepOriginal)
{
    if (!imageView)
        return;
    imageView->setProperty(kAddressProperty, urlString);
    const QUrl url = imageViewExtensionUrlOf(urlString);
    if (url.isEmpty()) {
        showPlaceholder(imageView, placeholder, size);
        return;
    }
    const QImage cached = sharedImageCache().object(urlString);
    if (!cached.isNull()) {
        show(imageView, cached, size, keepOriginal);
        return;
    }
    QObject *context = downloads();
    auto found = inFlight().find(urlString);
    const bool asked = found != inFlight().end();
    const Waiter waiter{QPointer<QLabel>(imageView), placeholder, size, keepOriginal};
    if (asked) {
        found->append(waiter);
        return;
    }
    inFlight().insert(urlString, {waiter});
    Networking().download(url, context, [urlString](const Result<QByteArray> &result) {
        answered(urlString, result.isSuccess() ? QImage::fromData(*result.value()) : QImage());
    });
}

void ImageViewExtension::setRound(QLabel *imageView, bool round)
{
    if (imageView)
        imageView->setProperty(kRoundProperty, round);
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
