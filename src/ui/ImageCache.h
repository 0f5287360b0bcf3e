#pragma once

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QString>

// Decoded pictures of the site by the full address they came from, so list rows that come
// back into view show their avatar or icon at once instead of downloading it again. It
// lives in memory only and may be used from any thread. Its size is bounded by the bytes
// of the pictures it holds: the least recently used ones leave first, and a picture larger
// than the whole bound is never kept.
class ImageCache {
public:
    static constexpr qsizetype defaultCostLimit = 64 * 1024 * 1024;

    explicit ImageCache(qsizetype costLimitBytes = defaultCostLimit);
    ImageCache(const ImageCache &) = delete;
    ImageCache &operator=(const ImageCache &) = delete;

    // A null image when nothing is kept under the key.
    QImage object(const QString &key) const;
    void setObject(const QImage &image, const QString &key);
    void removeAllObjects();
    bool contains(const QString &key) const;
    qsizetype count() const;

private:
    mutable QMutex mutex_;
    mutable QCache<QString, QImage> cache_;
};

// The one cache of the process, created on first use and never replaced.
ImageCache &sharedImageCache();
