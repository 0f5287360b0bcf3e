#include "ui/ReadMoreToggle.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/NamedColors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>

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

void ReadMoreToggle::place(const QList<QRectF> &lines, const QString &words)
{
    QRect all;
    QList<QRect> boxes;
    for (const QRectF &line : lines) {
        if (line.isNull())
            continue;
        boxes.append(line.toAlignedRect().adjusted(-3, -1, 3, 1));
        all = all.united(boxes.last());
    }
    if (boxes.isEmpty()) {
        lines_.clear();
        hide();
        return;
    }
    // Read by its words, without the dots that lead up to them.
    QString name = words.simplified();
    while (!name.isEmpty() && !name.front().isLetterOrNumber())
        name.remove(0, 1);
    setAccessibleName(name);
    setGeometry(all);
    lines_.clear();
    QRegion taps;
    for (const QRect &box : std::as_const(boxes)) {
        lines_.append(box.translated(-all.topLeft()));
        taps += lines_.last();
    }
    // Words that wrap stand at the end of one line and the start of the next: the box around
    // both holds other text, which is no part of the toggle and lets its taps through.
    if (lines_.size() > 1)
        setMask(taps);
    else
        clearMask();
    show();
    raise();
    update();
}

void ReadMoreToggle::paintEvent(QPaintEvent *)
{
    if (!hasFocus())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(platform::NamedColors::color(QStringLiteral("MainColor")), 1.5));
    p.setBrush(Qt::NoBrush);
    for (const QRect &line : std::as_const(lines_))
        p.drawRoundedRect(QRectF(line).adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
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
    const QPoint at = event->position().toPoint();
    const bool onWords = std::any_of(lines_.cbegin(), lines_.cend(), [at](const QRect &line) { return line.contains(at); });
    if (std::exchange(pressed_, false) && event->button() == Qt::LeftButton && onWords)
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
