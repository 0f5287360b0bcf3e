#pragma once

#include <QColor>
#include <QPainterPath>
#include <QSizeF>
#include <QWidget>

#include <optional>

namespace platform {

// The layer properties of a view, as a phone's views carry them on their layer: rounded
// corners (with a circular mode), border, shadow and clipping. The values live on the view
// itself (dynamic properties); none needs a subclass.
//
// Corners: circleCorner reads true when the radius is half the smaller side of the view;
// writing true makes it so, and while it reads true any radius written keeps the view
// circular. The radius does not follow later size changes.
//
// Shadows are drawn with a drop-shadow effect on the view (it replaces another graphics
// effect the view had); the defaults are those of a phone's layer: black, offset (0, -3),
// radius 3, opacity 0 (so nothing shows until the opacity is raised). A shadow path and
// rasterisation are kept for callers that read them; Qt draws every effect rasterised.
//
// maskToBounds clips the view and its children to its rounded rectangle, following size
// and radius changes.
class ViewLayer {
public:
    ViewLayer() = delete;

    static bool circleCorner(const QWidget *view);
    static void setCircleCorner(QWidget *view, bool circle);
    static qreal cornerRadius(const QWidget *view);
    static void setCornerRadius(QWidget *view, qreal radius);

    static std::optional<QColor> borderColor(const QWidget *view);
    static void setBorderColor(QWidget *view, const std::optional<QColor> &color);
    static qreal borderWidth(const QWidget *view);
    static void setBorderWidth(QWidget *view, qreal width);

    static std::optional<QColor> shadowColor(const QWidget *view);
    static void setShadowColor(QWidget *view, const std::optional<QColor> &color);
    static QSizeF shadowOffset(const QWidget *view);
    static void setShadowOffset(QWidget *view, const QSizeF &offset);
    static float shadowOpacity(const QWidget *view);
    static void setShadowOpacity(QWidget *view, float opacity);
    static qreal shadowRadius(const QWidget *view);
    static void setShadowRadius(QWidget *view, qreal radius);
    static std::optional<QPainterPath> shadowPath(const QWidget *view);
    static void setShadowPath(QWidget *view, const std::optional<QPainterPath> &path);
    static bool shadowShouldRasterize(const QWidget *view);
    static void setShadowShouldRasterize(QWidget *view, bool rasterize);
    static qreal shadowRasterizationScale(const QWidget *view);
    static void setShadowRasterizationScale(QWidget *view, qreal scale);

    static bool maskToBounds(const QWidget *view);
    static void setMaskToBounds(QWidget *view, bool mask);

private:
    static void applyShadow(QWidget *view);
    static void applyMask(QWidget *view);
};

} // namespace platform
