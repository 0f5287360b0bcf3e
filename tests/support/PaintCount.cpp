/*
 * Notes the receiver of each paint event through a filter on the application object, then passes
 * the event on unchanged.
 */
#include "PaintCount.h"

#include <QEvent>

#include <utility>

PaintCount::PaintCount(QObject *application) { application->installEventFilter(this); }

QList<const QObject *> PaintCount::take() { return std::exchange(painted_, {}); }

bool PaintCount::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint)
        painted_.append(watched);
    return QObject::eventFilter(watched, event);
}
