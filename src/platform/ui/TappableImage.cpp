#include "platform/ui/TappableImage.h"

#include "platform/ui/Accessibility.h"

#include <QKeyEvent>

namespace platform {

TappableImage::TappableImage(QWidget *parent) : QLabel(parent)
{
    Accessibility::install();
    setTappable(false);
}

void TappableImage::setTappable(bool tappable)
{
    tappable_ = tappable;
    Accessibility::setRole(this, tappable ? QAccessible::Button : QAccessible::Graphic);
    setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
    if (tappable)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void TappableImage::activate()
{
    if (tappable_)
        Accessibility::press(this);
}

void TappableImage::keyPressEvent(QKeyEvent *event)
{
    if (tappable_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        if (!event->isAutoRepeat())
            activate();
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}

} // namespace platform
