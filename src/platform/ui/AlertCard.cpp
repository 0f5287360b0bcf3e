#include "platform/ui/AlertCard.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/NamedColors.h"

#include <QPainter>
#include <QPainterPath>

namespace platform {

AlertCard::AlertCard(const QString &objectName, QWidget *parent) : QFrame(parent)
{
    setObjectName(objectName);
    Accessibility::install();
    Accessibility::setRole(this, QAccessible::AlertMessage);
    setFocusPolicy(Qt::StrongFocus);
}

void AlertCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    p.fillPath(card, NamedColors::color(QStringLiteral("SurfaceColor")));
    p.setPen(QPen(NamedColors::color(QStringLiteral("SeparatorColor")), 1));
    p.drawPath(card);
}

} // namespace platform
