/*
 * Paints an on/off switch over QAbstractButton's checked state, which is where the value lives. A
 * user's click passes through nextCheckState() and is announced; setOn() is silent.
 */
#include "platform/ui/Switch.h"

#include "platform/ui/NamedColors.h"

#include <QPainter>
#include <QSignalBlocker>

namespace platform {

Switch::Switch(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    setFocusPolicy(Qt::StrongFocus);
}

// The blocker holds back the base class's toggled() too, not just valueChanged().
void Switch::setOn(bool on, bool animated)
{
    Q_UNUSED(animated)
    const QSignalBlocker quiet(this);
    setChecked(on);
    update();
}

void Switch::nextCheckState()
{
    // The base class flips the state first, so the signal carries the new value.
    QAbstractButton::nextCheckState();
    emit valueChanged(isChecked());
}

void Switch::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;
    QColor fill = NamedColors::color(isOn() ? QStringLiteral("SecondaryColor") : QStringLiteral("unselectedChackBox"));
    if (!isEnabled())
        fill.setAlphaF(0.4);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(track, radius, radius);
    // At the fixed 51 by 31 size the track is 49 by 29 and the knob 25 across, with its left edge
    // at 3 when off and 23 when on.
    const qreal knob = track.height() - 4;
    const qreal x = isOn() ? track.right() - 2 - knob : track.left() + 2;
    p.setBrush(NamedColors::color(QStringLiteral("SurfaceColor")));
    p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (hasFocus()) {
        p.setPen(QPen(NamedColors::color(QStringLiteral("MainColor")), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(track, radius, radius);
    }
}

} // namespace platform
