/*
 * Makes a text label behave as a link for mouse, keyboard and screen reader. Keys don't emit
 * clicked() themselves: they go through activate() to the accessibility press, while clicked()
 * comes from a left button release. The active flag switches focus, reported role and cursor
 * together.
 */
#include "platform/ui/LinkLabel.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/Style.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace platform {

LinkLabel::LinkLabel(QWidget *parent) : LinkLabel(QString(), parent) {}

LinkLabel::LinkLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    Accessibility::install();
    // Before the focus policy: QLabel drops the focus for labels without keyboard interaction.
    setTextInteractionFlags(Qt::NoTextInteraction);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    Accessibility::setRole(this, QAccessible::Link);
    Style::setRole(this, Style::Role::Link);
}

void LinkLabel::activate()
{
    if (active_)
        Accessibility::press(this);
}

void LinkLabel::setActive(bool active)
{
    active_ = active;
    setFocusPolicy(active ? Qt::StrongFocus : Qt::NoFocus);
    Accessibility::setRole(this, active ? QAccessible::Link : QAccessible::StaticText);
    if (active)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void LinkLabel::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Holding the key down taps once; the repeats are still accepted below, so they don't
        // travel on to the parent.
        if (!event->isAutoRepeat())
            activate();
        event->accept();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // A release after dragging off the label doesn't count as a tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

} // namespace platform
