#pragma once

#include <QAccessible>

#include <optional>

class QLineEdit;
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

    // The role a widget plays, whatever its class; set it before anything asks the widget's
    // accessible face, which is made once.
    static void setRole(QWidget *widget, QAccessible::Role role);
    static QAccessible::Role role(const QWidget *widget);

    // A control that shows on or off only as a picture (a check box's mark): a screen
    // reader is told it can be checked and whether it is.
    static void setChecked(QWidget *widget, bool checked);
    static std::optional<bool> checked(const QWidget *widget);

    // Names the clear button a line edit shows with setClearButtonEnabled (Qt leaves it
    // unnamed); call after enabling it.
    static void nameClearButton(QLineEdit *edit, const QString &name);

    // A picture that only decorates (its meaning is in the text beside it): a screen
    // reader passes over it.
    static void setDecorative(QWidget *widget);
    static bool isDecorative(const QObject *object);

    // The title of the screen a view shows (a view controller's title): a list or a pop-up
    // that has no name of its own is read by the name of the screen it belongs to.
    static void setScreenTitle(QWidget *view, const QString &title);
    static QString screenName(const QWidget *widget);

    // Presses a control as its press action does: a button's click, otherwise a left
    // click at its centre (so whoever watches its mouse events sees the tap).
    static void press(QWidget *widget);
};

} // namespace platform
