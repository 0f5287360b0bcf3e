#include "platform/ui/Accessibility.h"

#include "platform/ui/AccessibleControl.h"
#include "platform/ui/AccessibleLinkText.h"
#include "platform/ui/LinkTextView.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>
#include <QWidget>

namespace platform {

namespace {
constexpr const char *accessibilityRoleProperty = "kelvaronAccessibleRole";
constexpr const char *decorativeProperty = "kelvaronDecorative";
constexpr const char *checkedProperty = "kelvaronAccessibleChecked";
constexpr const char *screenTitleProperty = "kelvaronScreenTitle";

// A decoration keeps its place in the tree (its parent counts it) but is hidden there.
class AccessibleDecoration : public QAccessibleWidget {
public:
    explicit AccessibleDecoration(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Graphic) {}
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        return s;
    }
    QString text(QAccessible::Text) const override { return {}; }
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    // Qt offers each class of the object's hierarchy in turn, most derived first; only our
    // own classes come to us before Qt's own interfaces would answer.
    if (!object || !object->isWidgetType())
        return nullptr;
    if (Accessibility::isDecorative(object))
        return new AccessibleDecoration(static_cast<QWidget *>(object));
    if (className == u"platform::LinkTextView")
        return new AccessibleLinkText(static_cast<LinkTextView *>(object));
    // A role set on a widget of any class (a plain container made a tappable row) holds:
    // ours is asked before Qt's own interfaces, with the most derived class first.
    const QVariant role = object->property(accessibilityRoleProperty);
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
    widget->setProperty(accessibilityRoleProperty, int(role));
}

void Accessibility::setChecked(QWidget *widget, bool checked)
{
    if (!widget || Accessibility::checked(widget) == checked)
        return;
    widget->setProperty(checkedProperty, checked);
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(widget, changed);
        QAccessible::updateAccessibility(&event);
    }
}

std::optional<bool> Accessibility::checked(const QWidget *widget)
{
    const QVariant checked = widget ? widget->property(checkedProperty) : QVariant();
    return checked.isValid() ? std::optional<bool>(checked.toBool()) : std::nullopt;
}

void Accessibility::nameClearButton(QLineEdit *edit, const QString &name)
{
    // Qt's own name for the action behind the button.
    const auto *clear = edit ? edit->findChild<QAction *>(QStringLiteral("_q_qlineeditclearaction")) : nullptr;
    if (!clear)
        return;
    for (QToolButton *button : edit->findChildren<QToolButton *>()) {
        if (button->defaultAction() == clear)
            button->setAccessibleName(name);
    }
}

void Accessibility::setDecorative(QWidget *widget)
{
    if (widget)
        widget->setProperty(decorativeProperty, true);
}

bool Accessibility::isDecorative(const QObject *object)
{
    return object && object->property(decorativeProperty).toBool();
}

void Accessibility::setScreenTitle(QWidget *view, const QString &title)
{
    if (view)
        view->setProperty(screenTitleProperty, title);
}

QString Accessibility::screenName(const QWidget *widget)
{
    // The nearest named container (an alert's card, a named panel) before the screen itself;
    // the widget may be the screen's view itself.
    for (const QWidget *up = widget; up; up = up->parentWidget()) {
        if (up != widget && !up->accessibleName().isEmpty())
            return up->accessibleName();
        const QString title = up->property(screenTitleProperty).toString();
        if (!title.isEmpty())
            return title;
    }
    return {};
}

QAccessible::Role Accessibility::role(const QWidget *widget)
{
    const QVariant role = widget ? widget->property(accessibilityRoleProperty) : QVariant();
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
