/*
 * Sets up a focusable frame with the alert role and a soft shadow, and paints it as a rounded,
 * bordered card in the named colours, which are looked up again at each paint.
 */
#include "platform/ui/AlertCard.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/NamedColors.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>

namespace platform {

AlertCard::AlertCard(const QString &objectName, QWidget *parent) : QFrame(parent)
{
    setObjectName(objectName);
    Accessibility::install();
    Accessibility::setRole(this, QAccessible::AlertMessage);
    setFocusPolicy(Qt::StrongFocus);
    // Lifted off what lies beneath, which matters most for a popover on a white screen.
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(36);
    shadow->setOffset(0, 8);
    QColor ink = NamedColors::color(QStringLiteral("HeaderTextColor"));
    ink.setAlpha(70);
    shadow->setColor(ink);
    setGraphicsEffect(shadow);
}

void AlertCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The pen is centred on the path, so half a pixel of inset keeps the 1-pixel border inside the
    // widget and sharp along its straight edges.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    p.fillPath(card, NamedColors::color(QStringLiteral("SurfaceColor")));
    p.setPen(QPen(NamedColors::color(QStringLiteral("SeparatorColor")), 1));
    p.drawPath(card);
}

} // namespace platform
