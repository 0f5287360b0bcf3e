#include "ui/ImageCache.h"

#include <QMutexLocker>

ImageCache::ImageCache(qsizetype costLimitBytes) : cache_(costLimitBytes) {}

QImage ImageCache::object(const QString &key) const
{
    const QMutexLocker lock(&mutex_);
    const QImage *found = cache_.object(key);
    return found ? *found : QImage();
}

void ImageCache::setObject(const QImage &image, const QString &key)
{
    if (image.isNull() || key.isEmpty())
        return;
    const QMutexLocker lock(&mutex_);
    // QCache takes the copy, and deletes it at once when it is larger than the bound.
    cache_.insert(key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes()));
}

void ImageCache::removeAllObjects()
{
    const QMutexLocker lock(&mutex_);
    cache_.clear();
}

bool ImageCache::contains(const QString &key) const
{
    const QMutexLocker lock(&mutex_);
    return cache_.contains(key);
}

qsizetype ImageCache::count() const
{
    const QMutexLocker lock(&mutex_);
    return cache_.count();
}

ImageCache &sharedImageCache()
{
    // A function-local static is created once, safely, by the first thread to get here.
    static ImageCache cache;
    return cache;
}
