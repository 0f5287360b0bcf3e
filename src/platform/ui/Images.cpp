/*
 * Turns image names into resource files and those into icons or pixmaps, and paints pictures as
 * circles. Every lookup goes through path(), whose empty answer means the name is unknown; the
 * find functions pass that on as a null result, while icon() and pixmap() replace it with the
 * placeholder. Pixmaps are made by render(), which recolours SVG text before drawing it; icons are
 * loaded directly from the file.
 */
#include "platform/ui/Images.h"

#include <algorithm>
#include <cmath>

#include <QFile>
#include <QTransform>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include "platform/ui/NamedColors.h"

namespace platform {

namespace {
const QString kPlaceholder = QStringLiteral(":/images/placeholder.svg");

// The images are drawn in the built-in brand colours; a changed named colour repaints them.
QByteArray recoloured(const QString &file)
{
    // Works on the SVG source as text, swapping hex colour codes before parsing. An unreadable
    // file gives empty data, which render() then rejects as an invalid SVG.
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QByteArray svg = in.readAll();
    for (const char *name : {"MainColor", "SecondaryColor", "HeaderTextColor"}) {
        const QString key = QString::fromLatin1(name);
        const QColor now = NamedColors::color(key);
        const QColor built = NamedColors::defaultColor(key);
        if (!now.isValid() || now == built)
            continue;
        const QByteArray to = now.name(QColor::HexRgb).toUpper().toLatin1();
        // The replacement is case-sensitive, so the built-in colour is looked for in upper and in
        // lower case.
        svg.replace(built.name(QColor::HexRgb).toUpper().toLatin1(), to);
        svg.replace(built.name(QColor::HexRgb).toLower().toLatin1(), to);
    }
    return svg;
}

QPixmap render(const QString &file, const QSize &wanted)
{
    if (file.isEmpty())
        return {};
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    if (file.endsWith(u".svg")) {
        QSvgRenderer svg(recoloured(file));
        if (!svg.isValid())
            return {};
        const QSize size = wanted.isEmpty() ? svg.defaultSize() : wanted;
        // The pixmap holds device pixels while the painter works in logical ones: 24x24 at a ratio
        // of 2 gives 48x48 pixels, still drawn as 24x24.
        QPixmap pm(size * dpr);
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        svg.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
        return pm;
    }
    QPixmap pm(file);
    // The size is a box to fit in, not the exact result: a 100x50 picture asked for at 40x40 with
    // ratio 2 becomes 80x40 pixels, shown as 40x20.
    if (!pm.isNull() && !wanted.isEmpty())
        pm = pm.scaled(wanted * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!pm.isNull() && !wanted.isEmpty())
        pm.setDevicePixelRatio(dpr);
    return pm;
}
} // namespace

QString Images::path(const QString &name)
{
    // A slash is refused, so a name can only mean a file directly in the images folder.
    if (name.isEmpty() || name.contains(u'/'))
        return {};
    // The order matters: when both files exist, the SVG wins.
    for (const char16_t *ext : {u".svg", u".png"}) {
        const QString file = QStringLiteral(":/images/") + name + QString::fromUtf16(ext);
        if (QFile::exists(file))
            return file;
    }
    return {};
}

bool Images::contains(const QString &name) { return !path(name).isEmpty(); }

QIcon Images::find(const QString &name)
{
    const QString file = path(name);
    return file.isEmpty() ? QIcon() : QIcon(file);
}

QIcon Images::icon(const QString &name)
{
    const QIcon found = find(name);
    return found.isNull() ? QIcon(kPlaceholder) : found;
}

QPixmap Images::findPixmap(const QString &name, const QSize &size) { return render(path(name), size); }

void Images::drawRound(QPainter &painter, const QRectF &bounds, const QImage &picture)
{
    const qreal side = std::min(bounds.width(), bounds.height());
    if (picture.isNull() || side <= 0)
        return;
    const QRectF circle(bounds.center().x() - side / 2, bounds.center().y() - side / 2, side, side);
    const int crop = std::min(picture.width(), picture.height());
    // The longer side loses the same amount at both ends: 300x200 keeps a 200x200 square starting
    // at x = 50.
    const QImage square = picture.copy((picture.width() - crop) / 2, (picture.height() - crop) / 2, crop, crop);
    // Scaled once to the pixels it covers, then laid as the fill of the circle: a fill's
    // edge is smoothed where a clip's is not.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Rounded up so the texture is never coarser than the screen, and at least one pixel so the
    // division below is defined. A side of 40.5 at ratio 1 gives 41 pixels, which the brush scales
    // back by 40.5 / 41.
    const int pixels = std::max(1, int(std::ceil(side * dpr)));
    QImage texture = square.scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    texture.setDevicePixelRatio(1.0);
    QBrush fill(texture);
    QTransform place;
    // A texture brush starts at the painter's origin, not at the shape, so it has to be moved to
    // the circle's corner.
    place.translate(circle.x(), circle.y());
    place.scale(side / pixels, side / pixels);
    fill.setTransform(place);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(circle);
    painter.restore();
}

QPixmap Images::pixmap(const QString &name, const QSize &size)
{
    const QPixmap found = findPixmap(name, size);
    return found.isNull() ? render(kPlaceholder, size) : found;
}

} // namespace platform
