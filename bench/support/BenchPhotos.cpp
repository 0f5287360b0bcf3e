/*
 * Paints one gradient and saves that same image count times, as photo-0.jpg onwards, returning the
 * paths in that order.
 */
#include "BenchPhotos.h"

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

QStringList writeBenchPhotos(const QString &folder, int count)
{
    QStringList made;
    QImage photo(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient gradient(0, 0, 4000, 3000);
    gradient.setColorAt(0, Qt::darkBlue);
    gradient.setColorAt(1, Qt::yellow);
    painter.fillRect(photo.rect(), gradient);
    // Painting ends here so that the image is no longer in use by the painter when it is saved.
    painter.end();
    for (int i = 0; i < count; ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("photo-%1.jpg").arg(i));
        photo.save(path, "jpeg", 90);
        made.append(path);
    }
    return made;
}
