/*
 * Draws a push button whose title, colour, font and background depend on whether it is pressed.
 * Setters write into the Look of one state, and the getters resolve the fallback to the normal
 * look, so painting and sizing go through the getters. Title, colour and font are optionals, which
 * lets a highlighted title set to an empty string count as set; a background counts as unset when
 * its pixmap is null.
 */
#include "platform/ui/StatefulButton.h"

#include <QPainter>
#include <qdrawutil.h>

namespace platform {

StatefulButton::StatefulButton(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // Without focus, a click on the button leaves the keyboard focus where it was, for example in
    // a text field.
    setFocusPolicy(Qt::NoFocus);
}

void StatefulButton::setTitle(const QString &title, State state)
{
    look(state).title = title;
    // The base class knows only one text, so it gets the normal title.
    if (state == State::Normal)
        setText(title);
    updateGeometry();
    update();
}

QString StatefulButton::title(State state) const
{
    const Look &l = look(state);
    if (l.title)
        return *l.title;
    return state == State::Highlighted && normal_.title ? *normal_.title : QString();
}

void StatefulButton::setTitleColor(const QColor &color, State state)
{
    look(state).color = color;
    update();
}

QColor StatefulButton::titleColor(State state) const
{
    const Look &l = look(state);
    if (l.color)
        return *l.color;
    if (state == State::Highlighted && normal_.color)
        return *normal_.color;
    return palette().color(QPalette::ButtonText);
}

void StatefulButton::setTitleFont(const QFont &font, State state)
{
    look(state).font = font;
    updateGeometry();
    update();
}

QFont StatefulButton::fontFor(State s) const
{
    const Look &l = look(s);
    if (l.font)
        return *l.font;
    return s == State::Highlighted && normal_.font ? *normal_.font : font();
}

void StatefulButton::setBackgroundImage(const QPixmap &image, State state, const QMargins &caps)
{
    look(state).background = image;
    look(state).caps = caps;
    updateGeometry();
    update();
}

QPixmap StatefulButton::backgroundImage(State state) const
{
    const Look &l = look(state);
    return l.background.isNull() && state == State::Highlighted ? normal_.background : l.background;
}

QSize StatefulButton::sizeHint() const
{
    QSize s;
    // Both states are measured so that the hint does not change on a press. A title of 60 by 16
    // asks for 92 by 36 with the padding; a background of 100 by 30 then makes it 100 by 36.
    for (State st : {State::Normal, State::Highlighted}) {
        const QFontMetrics fm(fontFor(st));
        s = s.expandedTo(fm.size(Qt::TextSingleLine, title(st)) + QSize(32, 20));
        const QPixmap bg = backgroundImage(st);
        if (!bg.isNull())
            s = s.expandedTo(bg.deviceIndependentSize().toSize());
    }
    return s;
}

void StatefulButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const State st = currentState();
    const QPixmap bg = backgroundImage(st);
    if (!bg.isNull()) {
        // The caps must come from the same look as the picture. A highlighted look without a
        // picture of its own would otherwise bring its own caps, zero by default, to the normal
        // picture.
        const Look &l = look(st).background.isNull() ? normal_ : look(st);
        qDrawBorderPixmap(&p, rect(), l.caps, bg);
    }
    p.setFont(fontFor(st));
    p.setPen(titleColor(st));
    p.drawText(rect(), Qt::AlignCenter, title(st));
}

} // namespace platform
