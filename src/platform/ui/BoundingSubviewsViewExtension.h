#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

class QGraphicsOpacityEffect;

namespace platform {

// A container whose subviews may stick out of its rectangle and are still seen and
// touched there (a profile header whose avatar hangs below its bottom edge).
//
// Qt clips children to their parent, so the subviews added with addSubview() live in a
// transparent layer laid over the container's parent, kept in step with the container's
// position, visibility and opacity; a mask limits the layer to the subviews so touches
// elsewhere reach what lies underneath. hitTest() answers which view a touch at a point
// (in the container's coordinates) belongs to, by the same rules the layer follows:
// inside the container the usual front-to-back search; outside it, nothing when the
// container is hidden, transparent or not interactive, else the frontmost (last added)
// subview that contains the point.
class BoundingSubviewsViewExtension : public QWidget {
    Q_OBJECT
public:
    explicit BoundingSubviewsViewExtension(QWidget *parent = nullptr);
    ~BoundingSubviewsViewExtension() override;

    // Adds view in front of the earlier subviews, at geometry given in this view's
    // coordinates (it may lie partly or wholly outside rect()).
    void addSubview(QWidget *view, const QRect &geometry);
    void setSubviewGeometry(QWidget *view, const QRect &geometry);
    void removeSubview(QWidget *view);
    QList<QWidget *> subviews() const;
    QRect subviewGeometry(QWidget *view) const;

    void setUserInteractionEnabled(bool on);
    bool isUserInteractionEnabled() const { return interactive_; }
    void setAlpha(qreal alpha);
    qreal alpha() const { return alpha_; }

    QWidget *hitTest(const QPoint &point) const;

protected:
    bool event(QEvent *e) override;

private:
    struct Sub {
        QPointer<QWidget> view;
        QRect geometry;
    };
    void ensureLayer();
    void syncLayer();
    static QWidget *deepest(QWidget *w, const QPoint &p);

    QList<Sub> subs_;
    QPointer<QWidget> layer_;
    QGraphicsOpacityEffect *effect_ = nullptr;
    QGraphicsOpacityEffect *layerEffect_ = nullptr;
    bool interactive_ = true;
    qreal alpha_ = 1.0;
    bool syncing_ = false;
};

} // namespace platform
