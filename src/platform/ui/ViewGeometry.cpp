/*
 * Reads and writes a widget's frame, masks it to rounded corners and attaches a coloured line at
 * its bottom edge. A null view reads as an invalid size or zero, and writing to it does nothing.
 * The line is a child widget that watches its parent through an event filter, while the mask is
 * computed once per call.
 */
#include "platform/ui/ViewGeometry.h"

#include <QEvent>
#include <QPainterPath>
#include <QRegion>

namespace platform {

namespace {

// The bottom line of a view: placed again whenever the view changes size or direction.
class BottomBorder : public QWidget {
public:
    BottomBorder(QWidget *view, const QColor &color, int inset, int height)
        : QWidget(view), inset_(inset), height_(qMax(0, height))
    {
        setObjectName(QStringLiteral("bottomBorder"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, color);
        setPalette(palette);
        // The filter covers later changes and place() the size the view has now. show() is needed
        // because a child added to a visible parent stays hidden.
        view->installEventFilter(this);
        place();
        show();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched == parentWidget()
            && (e->type() == QEvent::Resize || e->type() == QEvent::LayoutDirectionChange))
            place();
        // False lets the view handle the event itself as usual.
        return false;
    }

private:
    void place()
    {
        const QWidget *view = parentWidget();
        // Leading and trailing follow the reading direction, as the constraints do.
        const int x = view->layoutDirection() == Qt::RightToLeft ? -inset_ : inset_;
        // In a 320 by 44 view with inset 16 and height 1 this is (16, 43, 320, 1), with x = -16
        // when reading right to left.
        setGeometry(x, view->height() - height_, view->width(), height_);
        raise();
    }

    int inset_;
    int height_;
};

} // namespace

QSize ViewGeometry::frameSize(const QWidget *view) { return view ? view->size() : QSize(); }

void ViewGeometry::setFrameSize(QWidget *view, const QSize &size)
{
    setFrameWidth(view, size.width());
    setFrameHeight(view, size.height());
}

int ViewGeometry::frameWidth(const QWidget *view) { return view ? view->width() : 0; }

void ViewGeometry::setFrameWidth(QWidget *view, int width)
{
    if (view)
        view->setGeometry(view->x(), view->y(), qMax(0, width), view->height());
}

int ViewGeometry::frameHeight(const QWidget *view) { return view ? view->height() : 0; }

void ViewGeometry::setFrameHeight(QWidget *view, int height)
{
    if (view)
        view->setGeometry(view->x(), view->y(), view->width(), qMax(0, height));
}

QWidget *ViewGeometry::addBottomBorder(QWidget *view, const QColor &color, int inset, int height)
{
    return view ? new BottomBorder(view, color, inset, height) : nullptr;
}

void ViewGeometry::roundCorners(QWidget *view, Corners corners, qreal radius)
{
    if (!view)
        return;
    const QRectF r(view->rect());
    // Capped at half the shorter side so that neighbouring arcs cannot overlap: 30 asked of a 100
    // by 40 view becomes 20.
    const qreal rad = qBound(0.0, radius, qMin(r.width(), r.height()) / 2);
    QPainterPath path;
    // Clockwise from the top-left corner; a corner not asked for stays square.
    path.moveTo(r.left() + (corners & TopLeft ? rad : 0), r.top());
    path.lineTo(r.right() - (corners & TopRight ? rad : 0), r.top());
    // Qt's angles grow counter-clockwise, so -90 sweeps clockwise: with radius 20 in a 100 by 40
    // view, from (80, 0) to (100, 20).
    if (corners & TopRight)
        path.arcTo(QRectF(r.right() - 2 * rad, r.top(), 2 * rad, 2 * rad), 90, -90);
    path.lineTo(r.right(), r.bottom() - (corners & BottomRight ? rad : 0));
    if (corners & BottomRight)
        path.arcTo(QRectF(r.right() - 2 * rad, r.bottom() - 2 * rad, 2 * rad, 2 * rad), 0, -90);
    path.lineTo(r.left() + (corners & BottomLeft ? rad : 0), r.bottom());
    if (corners & BottomLeft)
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * rad, 2 * rad, 2 * rad), 270, -90);
    path.lineTo(r.left(), r.top() + (corners & TopLeft ? rad : 0));
    if (corners & TopLeft)
        path.arcTo(QRectF(r.left(), r.top(), 2 * rad, 2 * rad), 180, -90);
    path.closeSubpath();
    view->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

} // namespace platform
