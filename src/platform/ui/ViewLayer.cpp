/*
 * Gives plain widgets layer-like corners, borders, shadows and clipping. Corner and border values
 * go through ViewBorder; the rest is kept in dynamic properties on the widget itself, so there is
 * no separate object to look up. Setters for the shadow's colour, offset, opacity and radius store
 * the value and then call applyShadow, which rebuilds the effect from all four. Corner radius and
 * clipping meet in applyMask, which runs after either is written and on each resize once clipping
 * has been turned on.
 */
#include "platform/ui/ViewLayer.h"

#include "platform/ui/ViewBorder.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QRegion>
#include <QVariant>

namespace platform {

namespace {

const char *const kShadowColor = "kelvaronShadowColor";
const char *const kShadowColorSet = "kelvaronShadowColorSet";
const char *const kShadowOffset = "kelvaronShadowOffset";
const char *const kShadowOpacity = "kelvaronShadowOpacity";
const char *const kShadowRadius = "kelvaronShadowRadius";
const char *const kShadowPath = "kelvaronShadowPath";
const char *const kRasterize = "kelvaronShadowRasterize";
const char *const kRasterScale = "kelvaronShadowRasterScale";
const char *const kMaskToBounds = "kelvaronMaskToBounds";
// These names tell the effect and the follower made here from others on the same widget.
const QString kShadowEffectName = QStringLiteral("kelvaronShadow");
const QString kMaskFollowerName = QStringLiteral("kelvaronMaskFollower");

qreal halfSmallerSide(const QWidget *view) { return qMin(view->width(), view->height()) / 2.0; }

// An unset property reads as invalid and yields the fallback. Writing an invalid QVariant removes
// a dynamic property, which brings the fallback back.
template <typename T>
T propertyOr(const QWidget *view, const char *name, T fallback)
{
    const QVariant v = view ? view->property(name) : QVariant();
    return v.isValid() ? v.value<T>() : fallback;
}

// Keeps the mask of a view that clips to its bounds in step with its size.
class MaskFollower : public QObject {
public:
    // Being a child of the view, the follower goes with it, so the view pointer captured in apply_
    // is not used after the view is gone.
    explicit MaskFollower(QWidget *view, std::function<void()> apply) : QObject(view), apply_(std::move(apply))
    {
        setObjectName(kMaskFollowerName);
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        // The resize event arrives after the geometry has changed, so apply_ already sees the new
        // rectangle.
        if (watched == parent() && e->type() == QEvent::Resize)
            apply_();
        return false;
    }

private:
    std::function<void()> apply_;
};

} // namespace

// Circular means that the radius equals half the shorter side at the present size: 25 in an 80 by
// 50 view, but no longer once it grows to 80 by 60. The + 1 is there because qFuzzyCompare is
// unreliable near zero.
bool ViewLayer::circleCorner(const QWidget *view)
{
    // An empty view has no sides to be half of: a radius written before its first layout
    // must not be lost to a circle of radius 0.
    return view && halfSmallerSide(view) > 0 && qFuzzyCompare(cornerRadius(view) + 1, halfSmallerSide(view) + 1);
}

void ViewLayer::setCircleCorner(QWidget *view, bool circle)
{
    if (!view)
        return;
    // False writes the radius as it stands, so a circular view stays circular.
    setCornerRadius(view, circle ? halfSmallerSide(view) : cornerRadius(view));
}

qreal ViewLayer::cornerRadius(const QWidget *view) { return ViewBorder::cornerRadius(view); }

void ViewLayer::setCornerRadius(QWidget *view, qreal radius)
{
    if (!view)
        return;
    // A view that is circular now keeps half its shorter side whatever radius is passed: at 40 by
    // 40 with radius 20, writing 8 still writes 20.
    ViewBorder::setCornerRadius(view, circleCorner(view) ? halfSmallerSide(view) : radius);
    applyMask(view);
}

std::optional<QColor> ViewLayer::borderColor(const QWidget *view) { return ViewBorder::borderColor(view); }
void ViewLayer::setBorderColor(QWidget *view, const std::optional<QColor> &color) { ViewBorder::setBorderColor(view, color); }
qreal ViewLayer::borderWidth(const QWidget *view) { return ViewBorder::borderWidth(view); }
void ViewLayer::setBorderWidth(QWidget *view, qreal width) { ViewBorder::setBorderWidth(view, width); }

std::optional<QColor> ViewLayer::shadowColor(const QWidget *view)
{
    if (!view)
        return std::nullopt;
    // The separate flag tells a colour never written, which reads as black, from one written as
    // none, which turns the shadow off.
    if (!view->property(kShadowColorSet).toBool())
        return QColor(Qt::black);
    const QVariant v = view->property(kShadowColor);
    return v.isValid() ? std::optional<QColor>(v.value<QColor>()) : std::nullopt;
}

void ViewLayer::setShadowColor(QWidget *view, const std::optional<QColor> &color)
{
    if (!view)
        return;
    view->setProperty(kShadowColorSet, true);
    view->setProperty(kShadowColor, color && color->isValid() ? QVariant(*color) : QVariant());
    applyShadow(view);
}

QSizeF ViewLayer::shadowOffset(const QWidget *view) { return propertyOr(view, kShadowOffset, QSizeF(0, -3)); }

void ViewLayer::setShadowOffset(QWidget *view, const QSizeF &offset)
{
    if (!view)
        return;
    view->setProperty(kShadowOffset, offset);
    applyShadow(view);
}

float ViewLayer::shadowOpacity(const QWidget *view) { return propertyOr(view, kShadowOpacity, 0.0f); }

void ViewLayer::setShadowOpacity(QWidget *view, float opacity)
{
    if (!view)
        return;
    // The range 0 to 1 keeps the alpha computed in applyShadow valid.
    view->setProperty(kShadowOpacity, qBound(0.0f, opacity, 1.0f));
    applyShadow(view);
}

qreal ViewLayer::shadowRadius(const QWidget *view) { return propertyOr(view, kShadowRadius, qreal(3)); }

void ViewLayer::setShadowRadius(QWidget *view, qreal radius)
{
    if (!view)
        return;
    view->setProperty(kShadowRadius, qMax(0.0, radius));
    applyShadow(view);
}

std::optional<QPainterPath> ViewLayer::shadowPath(const QWidget *view)
{
    const QVariant v = view ? view->property(kShadowPath) : QVariant();
    return v.isValid() ? std::optional<QPainterPath>(v.value<QPainterPath>()) : std::nullopt;
}

void ViewLayer::setShadowPath(QWidget *view, const std::optional<QPainterPath> &path)
{
    if (view)
        view->setProperty(kShadowPath, path ? QVariant::fromValue(*path) : QVariant());
}

bool ViewLayer::shadowShouldRasterize(const QWidget *view) { return propertyOr(view, kRasterize, false); }

void ViewLayer::setShadowShouldRasterize(QWidget *view, bool rasterize)
{
    if (view)
        view->setProperty(kRasterize, rasterize);
}

qreal ViewLayer::shadowRasterizationScale(const QWidget *view) { return propertyOr(view, kRasterScale, qreal(1)); }

void ViewLayer::setShadowRasterizationScale(QWidget *view, qreal scale)
{
    if (view)
        view->setProperty(kRasterScale, scale);
}

// Callers check view for null first. With the default opacity of 0 there is no shadow until an
// opacity is written, whatever the other values are.
void ViewLayer::applyShadow(QWidget *view)
{
    auto *ours = qobject_cast<QGraphicsDropShadowEffect *>(view->graphicsEffect());
    // Another effect on the view is left in place while there is no shadow to draw; once there is
    // one, setGraphicsEffect replaces and deletes it.
    if (ours && ours->objectName() != kShadowEffectName)
        ours = nullptr;
    const std::optional<QColor> color = shadowColor(view);
    const float opacity = shadowOpacity(view);
    if (!color || opacity <= 0) {
        if (ours)
            view->setGraphicsEffect(nullptr);
        return;
    }
    if (!ours) {
        ours = new QGraphicsDropShadowEffect(view);
        ours->setObjectName(kShadowEffectName);
        view->setGraphicsEffect(ours);
    }
    QColor shade = *color;
    // Opacity scales the colour's own alpha: alpha 0.5 at opacity 0.4 gives 0.2.
    shade.setAlphaF(shade.alphaF() * opacity);
    ours->setColor(shade);
    const QSizeF offset = shadowOffset(view);
    ours->setOffset(offset.width(), offset.height());
    // A layer's shadow radius is the spread of its blur; Qt's blur radius covers both sides.
    ours->setBlurRadius(shadowRadius(view) * 2);
}

bool ViewLayer::maskToBounds(const QWidget *view) { return propertyOr(view, kMaskToBounds, false); }

void ViewLayer::setMaskToBounds(QWidget *view, bool mask)
{
    if (!view)
        return;
    view->setProperty(kMaskToBounds, mask);
    // The search stops at direct children so that a follower belonging to a nested view is not
    // taken for this one's. One follower is enough: it stays when clipping is turned off, where
    // applyMask returns early, and serves again when it is turned on.
    if (mask && !view->findChild<QObject *>(kMaskFollowerName, Qt::FindDirectChildrenOnly))
        new MaskFollower(view, [view] { applyMask(view); });
    // Clears whatever mask the view has, including one set by other code.
    if (!mask)
        view->clearMask();
    applyMask(view);
}

void ViewLayer::applyMask(QWidget *view)
{
    // Without clipping an existing mask is left untouched, so writing a corner radius does not
    // disturb it.
    if (!maskToBounds(view))
        return;
    const qreal radius = cornerRadius(view);
    if (radius <= 0) {
        view->setMask(QRegion(view->rect()));
        return;
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(view->rect()), radius, radius);
    view->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

} // namespace platform
