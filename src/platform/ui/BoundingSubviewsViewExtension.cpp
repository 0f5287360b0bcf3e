#include "platform/ui/BoundingSubviewsViewExtension.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QRegion>

namespace platform {

namespace {
// Follows the parent's size so the layer always covers the area subviews may reach.
class ParentWatcher : public QObject {
public:
    ParentWatcher(QObject *parent, std::function<void()> onChange) : QObject(parent), onChange_(std::move(onChange)) {}
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Resize || e->type() == QEvent::ChildAdded)
            onChange_();
        return false;
    }

private:
    std::function<void()> onChange_;
};
} // namespace

BoundingSubviewsViewExtension::BoundingSubviewsViewExtension(QWidget *parent) : QWidget(parent) {}

BoundingSubviewsViewExtension::~BoundingSubviewsViewExtension()
{
    if (layer_)
        delete layer_.data();
}

void BoundingSubviewsViewExtension::ensureLayer()
{
    QWidget *host = parentWidget();
    if (layer_ && layer_->parentWidget() == host)
        return;
    if (!host) {
        // A top-level container: nothing to stick out into, so the subviews are ordinary
        // (clipped) children.
        for (const Sub &s : std::as_const(subs_))
            if (s.view)
                s.view->setParent(this);
        if (layer_)
            delete layer_.data();
        return;
    }
    if (!layer_) {
        layer_ = new QWidget(host);
        layer_->setObjectName(QStringLiteral("overflowLayer"));
        layer_->setAttribute(Qt::WA_NoSystemBackground);
        layerEffect_ = nullptr;
        host->installEventFilter(new ParentWatcher(layer_, [this] { syncLayer(); }));
    } else {
        layer_->setParent(host);
    }
    for (const Sub &s : std::as_const(subs_))
        if (s.view)
            s.view->setParent(layer_);
}

void BoundingSubviewsViewExtension::syncLayer()
{
    if (syncing_ || (subs_.isEmpty() && !layer_))
        return;
    syncing_ = true;
    ensureLayer();
    QWidget *holder = layer_ ? layer_.data() : this;
    const QPoint origin = layer_ ? pos() : QPoint();
    QRegion mask;
    for (const Sub &s : std::as_const(subs_)) {
        if (!s.view)
            continue;
        s.view->setGeometry(s.geometry.translated(origin));
        s.view->raise();
        if (!s.view->isHidden())
            mask += s.view->geometry();
    }
    if (layer_) {
        layer_->setGeometry(holder->parentWidget()->rect());
        layer_->setMask(mask.isEmpty() ? QRegion(0, 0, 1, 1) : mask);
        layer_->setVisible(!isHidden() && !subs_.isEmpty());
        layer_->setAttribute(Qt::WA_TransparentForMouseEvents, !interactive_ || alpha_ <= 0);
        if (alpha_ < 1) {
            if (!layerEffect_) {
                layerEffect_ = new QGraphicsOpacityEffect(layer_);
                layer_->setGraphicsEffect(layerEffect_);
            }
            layerEffect_->setOpacity(alpha_);
        } else if (layerEffect_) {
            layer_->setGraphicsEffect(nullptr);
            layerEffect_ = nullptr;
        }
        layer_->raise();
    }
    syncing_ = false;
}

void BoundingSubviewsViewExtension::addSubview(QWidget *view, const QRect &geometry)
{
    if (!view)
        return;
    removeSubview(view);
    subs_.append({view, geometry});
    ensureLayer();
    view->setParent(layer_ ? layer_.data() : this);
    view->show();
    syncLayer();
}

void BoundingSubviewsViewExtension::setSubviewGeometry(QWidget *view, const QRect &geometry)
{
    for (Sub &s : subs_)
        if (s.view == view)
            s.geometry = geometry;
    syncLayer();
}

void BoundingSubviewsViewExtension::removeSubview(QWidget *view)
{
    subs_.removeIf([view](const Sub &s) { return !s.view || s.view == view; });
    syncLayer();
}

QList<QWidget *> BoundingSubviewsViewExtension::subviews() const
{
    QList<QWidget *> out;
    for (const Sub &s : subs_)
        if (s.view)
            out << s.view;
    return out;
}

QRect BoundingSubviewsViewExtension::subviewGeometry(QWidget *view) const
{
    for (const Sub &s : subs_)
        if (s.view == view)
            return s.geometry;
    return {};
}

void BoundingSubviewsViewExtension::setUserInteractionEnabled(bool on)
{
    interactive_ = on;
    setAttribute(Qt::WA_TransparentForMouseEvents, !on);
    syncLayer();
}

void BoundingSubviewsViewExtension::setAlpha(qreal alpha)
{
    alpha_ = qBound(0.0, alpha, 1.0);
    if (alpha_ < 1) {
        if (!effect_) {
            effect_ = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(effect_);
        }
        effect_->setOpacity(alpha_);
    } else if (effect_) {
        setGraphicsEffect(nullptr);
        effect_ = nullptr;
    }
    syncLayer();
}

QWidget *BoundingSubviewsViewExtension::deepest(QWidget *w, const QPoint &p)
{
    if (w->isHidden() || !w->rect().contains(p) || w->testAttribute(Qt::WA_TransparentForMouseEvents))
        return nullptr;
    QWidget *child = w->childAt(p);
    return child ? child : w;
}

QWidget *BoundingSubviewsViewExtension::hitTest(const QPoint &point) const
{
    if (!interactive_ || isHidden() || alpha_ <= 0)
        return nullptr;
    // Subviews are in front of the container's own content, inside its rectangle too.
    for (qsizetype i = subs_.size() - 1; i >= 0; --i) {
        const Sub &s = subs_.at(i);
        if (!s.view)
            continue;
        if (QWidget *hit = deepest(s.view, point - s.geometry.topLeft()))
            return hit;
    }
    if (rect().contains(point)) {
        QWidget *child = childAt(point);
        return child ? child : const_cast<BoundingSubviewsViewExtension *>(this);
    }
    return nullptr;
}

bool BoundingSubviewsViewExtension::event(QEvent *e)
{
    const bool handled = QWidget::event(e);
    switch (e->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        syncLayer();
        break;
    default:
        break;
    }
    return handled;
}

} // namespace platform
