#include "platform/ui/Accessibility.h"

#include "platform/ui/AccessibleControl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace platform {

namespace {
constexpr const char *roleProperty = "kelvaronAccessibleRole";

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    // Qt offers each class of the object's hierarchy in turn, most derived first; only our
    // own classes come to us before Qt's own interfaces would answer.
    if (!className.startsWith(u"platform::") || !object || !object->isWidgetType())
        return nullptr;
    const QVariant role = object->property(roleProperty);
    if (!role.isValid())
        return nullptr;
    return new AccessibleControl(static_cast<QWidget *>(object), QAccessible::Role(role.toInt()));
}
} // namespace

void Accessibility::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(factory);
}

void Accessibility::setRole(QWidget *widget, QAccessible::Role role)
{
    if (!widget)
        return;
    widget->setProperty(roleProperty, int(role));
}

QAccessible::Role Accessibility::role(const QWidget *widget)
{
    const QVariant role = widget ? widget->property(roleProperty) : QVariant();
    return role.isValid() ? QAccessible::Role(role.toInt()) : QAccessible::NoRole;
}

void Accessibility::press(QWidget *widget)
{
    if (!widget || !widget->isEnabled())
        return;
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        button->click();
        return;
    }
    const QPointF centre = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

} // namespace platform
