#include "ui/ReadMoreToggle.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/NamedColors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

ReadMoreToggle::ReadMoreToggle(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("readMoreToggle"));
    // Tab reaches it; a tap presses it without leaving a focus ring behind.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    platform::Accessibility::install();
    platform::Accessibility::setRole(this, QAccessible::Button);
    hide();
}

void ReadMoreToggle::place(const QRectF &where, const QString &words)
{
    if (where.isNull()) {
        hide();
        return;
    }
    // Read by its words, without the dots that lead up to them.
    QString name = words.simplified();
    while (!name.isEmpty() && !name.front().isLetterOrNumber())
        name.remove(0, 1);
    setAccessibleName(name);
    setGeometry(where.toAlignedRect().adjusted(-3, -1, 3, 1));
    show();
    raise();
}

void ReadMoreToggle::paintEvent(QPaintEvent *)
{
    if (!hasFocus())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(platform::NamedColors::color(QStringLiteral("MainColor")), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
}

void ReadMoreToggle::keyPressEvent(QKeyEvent *event)
{
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (plain && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        emit activated();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ReadMoreToggle::mousePressEvent(QMouseEvent *event)
{
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void ReadMoreToggle::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (std::exchange(pressed_, false) && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint()))
        emit activated();
}

void ReadMoreToggle::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void ReadMoreToggle::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}
