#pragma once

#include <QColor>
#include <QFlags>
#include <QSize>
#include <QWidget>

namespace platform {

// The frame of a view as writable size, width and height, rounding of chosen corners, and
// the coloured bottom line that field views, detail blocks, pickers and list rows use as
// their separator.
class ViewGeometry {
public:
    enum Corner { TopLeft = 0x1, TopRight = 0x2, BottomLeft = 0x4, BottomRight = 0x8, AllCorners = 0xf };
    Q_DECLARE_FLAGS(Corners, Corner)

    ViewGeometry() = delete;

    // Writing the width or the height keeps the origin and the other dimension; writing
    // the size writes the width, then the height.
    static QSize frameSize(const QWidget *view);
    static void setFrameSize(QWidget *view, const QSize &size);
    static int frameWidth(const QWidget *view);
    static void setFrameWidth(QWidget *view, int width);
    static int frameHeight(const QWidget *view);
    static void setFrameHeight(QWidget *view, int height);

    // A line of height along the bottom edge, as wide as the view and shifted by inset
    // towards the trailing side (with inset 16 it starts 16 in and runs 16 past the
    // trailing edge, where the view cuts it). It follows the view's size; each call adds
    // another line. Returns the line.
    static QWidget *addBottomBorder(QWidget *view, const QColor &color, int inset, int height);
    // Clips the view to its current rectangle with only the given corners rounded. The
    // mask does not follow later size changes.
    static void roundCorners(QWidget *view, Corners corners, qreal radius);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ViewGeometry::Corners)

} // namespace platform
