#pragma once

#include <QTest>
#include <QWidget>
#include <QWindow>

// A click delivered the way the window system delivers it: to the window at a position,
// so Qt itself finds the widget under the pointer (unlike QTest::mouseClick on a widget,
// which hands the event to that widget directly).
inline void clickInWindow(QWidget *w, const QPoint &local)
{
    QWidget *top = w->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(top, local));
}
