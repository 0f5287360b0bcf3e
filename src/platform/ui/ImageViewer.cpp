/*
 * Lays a black widget with one picture over a window and lets wheel, keys, mouse and drag change
 * two values, the zoom factor and the pan offset. Zoom changes go through setZoom(), which keeps
 * the range and asks for a repaint; painting then derives the picture's rectangle afresh from
 * window size, zoom and pan. Closing hides the viewer at once, tells listeners, and leaves
 * deletion to the event loop.
 */
#include "platform/ui/ImageViewer.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/IconGlyphs.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

namespace platform {

ImageViewer::ImageViewer(const QPixmap &image, QWidget *window) : QWidget(window), image_(image)
{
    setObjectName(QStringLiteral("imageViewer"));
    setFocusPolicy(Qt::StrongFocus);
    // Set before it first shows: a screen reader's view of it is made then and kept.
    Accessibility::setRole(this, QAccessible::Graphic);
    close_ = new QToolButton(this);
    close_->setObjectName(QStringLiteral("imageViewerClose"));
    close_->setText(IconGlyphs::text(QStringLiteral("remove")));
    close_->setFont(IconGlyphs::font(22));
    close_->setAutoRaise(true);
    close_->setStyleSheet(QStringLiteral("color: white;"));
    close_->setFixedSize(44, 44);
    connect(close_, &QToolButton::clicked, this, &ImageViewer::closeViewer);
    // A child widget doesn't follow its parent's size by itself, so eventFilter() watches the
    // window for resizes.
    window->installEventFilter(this);
    setGeometry(window->rect());
    // 52 is the button's width of 44 plus a margin of 8 from the right edge.
    close_->move(width() - 52, 8);
}

ImageViewer *ImageViewer::show(const QPixmap &image, QWidget *parent)
{
    if (!parent)
        return nullptr;
    auto *viewer = new ImageViewer(image, parent->window());
    // Qualified because the static show() of this class hides the inherited one.
    viewer->QWidget::show();
    viewer->raise();
    viewer->setFocus();
    return viewer;
}

void ImageViewer::setNames(const QString &picture, const QString &close)
{
    setAccessibleName(picture);
    close_->setAccessibleName(close);
}

void ImageViewer::setZoom(qreal zoom)
{
    zoom_ = std::clamp(zoom, 1.0, 8.0);
    // The exact comparison holds because clamp returns the bound itself. At fitted size the
    // picture goes back to the centre, since dragging is off there and couldn't bring it back.
    if (zoom_ == 1.0)
        pan_ = {};
    update();
}

void ImageViewer::closeViewer()
{
    // Deletion is deferred, so a second call can still arrive; the flag keeps closed() to one
    // emission.
    if (closing_)
        return;
    closing_ = true;
    hide();
    emit closed();
    deleteLater();
}

QRectF ImageViewer::imageRect() const
{
    if (image_.isNull())
        return {};
    const QSizeF img = image_.deviceIndependentSize();
    // The tighter side decides: a 400x200 picture in an 800x600 window gives min(2, 3) = 2, so at
    // zoom 1 it is 800x400 placed at (0, 100).
    const qreal fit = std::min(width() / img.width(), height() / img.height());
    const QSizeF s = img * fit * zoom_;
    return QRectF(QPointF((width() - s.width()) / 2, (height() - s.height()) / 2) + pan_, s);
}

bool ImageViewer::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == parentWidget() && e->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        close_->move(width() - 52, 8);
    }
    return false;
}

void ImageViewer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!image_.isNull())
        p.drawPixmap(imageRect(), image_, QRectF(QPointF(0, 0), image_.size()));
}

void ImageViewer::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        closeViewer();
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        setZoom(zoom_ * 1.25);
        break;
    case Qt::Key_Minus:
        setZoom(zoom_ / 1.25);
        break;
    default:
        QWidget::keyPressEvent(e);
    }
}

void ImageViewer::wheelEvent(QWheelEvent *e)
{
    setZoom(zoom_ * (e->angleDelta().y() > 0 ? 1.15 : 1 / 1.15));
    e->accept();
}

void ImageViewer::mousePressEvent(QMouseEvent *e)
{
    dragFrom_ = e->position();
    e->accept();
}

void ImageViewer::mouseMoveEvent(QMouseEvent *e)
{
    if (zoom_ > 1.0 && (e->buttons() & Qt::LeftButton)) {
        // Each move adds only the step since the last one, so the start point has to advance with
        // it.
        pan_ += e->position() - dragFrom_;
        dragFrom_ = e->position();
        update();
    }
}

void ImageViewer::mouseDoubleClickEvent(QMouseEvent *) { setZoom(zoom_ > 1.0 ? 1.0 : 2.0); }

} // namespace platform
