#pragma once

#include <QPixmap>
#include <QWidget>

class QToolButton;

namespace platform {

// A full-screen viewer for one image, laid over the window of `parent`: the image fitted
// to the window on black, zoomed with the wheel (or +/-) and moved by dragging while
// zoomed; a double click toggles between fitted and twice that size. Escape or the close
// button ends it; the viewer then deletes itself.
class ImageViewer : public QWidget {
    Q_OBJECT
public:
    static ImageViewer *show(const QPixmap &image, QWidget *parent);

    // What a screen reader calls the picture and the close button, in the app's language.
    void setNames(const QString &picture, const QString &close);

    QPixmap image() const { return image_; }
    qreal zoom() const { return zoom_; }
    void setZoom(qreal zoom);
    void closeViewer();

signals:
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    ImageViewer(const QPixmap &image, QWidget *window);
    QRectF imageRect() const;

    QPixmap image_;
    QToolButton *close_ = nullptr;
    qreal zoom_ = 1.0;
    QPointF pan_;
    QPointF dragFrom_;
    bool closing_ = false;
};

} // namespace platform
