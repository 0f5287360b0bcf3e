#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;

namespace platform {

// The application's named images (":/images/<name>.svg" or ".png"). find() answers a
// null icon for a name the resources lack, so callers can leave such an image out;
// icon() and pixmap() answer a neutral placeholder instead, for places that must show
// something.
class Images {
public:
    static bool contains(const QString &name);
    static QIcon find(const QString &name);
    static QIcon icon(const QString &name);
    // Rendered at the given logical size (the image's own size when size is empty),
    // sharp on high-density screens.
    static QPixmap pixmap(const QString &name, const QSize &size = {});
    static QPixmap findPixmap(const QString &name, const QSize &size = {});
    // The resource path of a name, empty when there is none.
    static QString path(const QString &name);

    // Draws a picture round, as avatars are shown: its middle square fills the circle
    // inside the largest square centred in bounds, with smoothed edges; what lies outside
    // the circle is left as it was.
    static void drawRound(QPainter &painter, const QRectF &bounds, const QImage &picture);
};

} // namespace platform
