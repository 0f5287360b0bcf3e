#pragma once

#include <QAccessible>

class QWidget;

namespace platform {

// Screen-reader roles of the platform's own controls. A phone names and roles its
// controls by itself; here the widgets that stand in for them (a tappable text, a tappable
// icon, a tab, an alert) carry the role they play, and install() teaches Qt's
// accessibility (AT-SPI on the desktop) to report it, with a press action where the
// control acts.
class Accessibility {
public:
    // Once per process; later calls do nothing.
    static void install();

    // The role a widget of one of our classes plays (its class must be in namespace
    // platform, so that Qt asks us before its own interfaces).
    static void setRole(QWidget *widget, QAccessible::Role role);
    static QAccessible::Role role(const QWidget *widget);

    // A picture that only decorates (its meaning is in the text beside it): a screen
    // reader passes over it.
    static void setDecorative(QWidget *widget);
    static bool isDecorative(const QObject *object);

    // Presses a control as its press action does: a button's click, otherwise a left
    // click at its centre (so whoever watches its mouse events sees the tap).
    static void press(QWidget *widget);
};

} // namespace platform
