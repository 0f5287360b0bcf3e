#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>

class QWidget;

namespace platform {

// Ends editing when the user taps outside a text field: a tap (press and release without
// moving) on a view or any of its descendants, other than on a text-input widget, takes
// the focus away from the text field that has it inside those views, so it reports its
// text (editingFinished) as it gives up the keyboard. The tap itself goes on to whatever
// was tapped: a button tapped while a field is being edited still clicks.
//
// Made through hideKeyboardWhenTappedAround(view); more views (a navigation bar) can be
// added to the same one.
class KeyboardDismiss : public QObject {
    Q_OBJECT
public:
    // Owned by view; a second call for the same view answers the first one.
    static KeyboardDismiss *install(QWidget *view);
    void addView(QWidget *view);

    // Ends editing in view: whichever text field inside it has the focus loses it.
    static void dismissKeyboard(QWidget *view);
    static bool isTextInput(const QWidget *w);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    explicit KeyboardDismiss(QWidget *view);
    bool covers(const QWidget *w) const;

    QList<QPointer<QWidget>> views_;
    QPointer<QWidget> pressed_;
    QPoint pressAt_;
    const QEvent *lastPress_ = nullptr;
};

class ViewController;

// The two operations screens call, in the form they are known by.
inline KeyboardDismiss *hideKeyboardWhenTappedAround(QWidget *view) { return KeyboardDismiss::install(view); }
inline void dismissKeyboard(QWidget *view) { KeyboardDismiss::dismissKeyboard(view); }
// For a screen: its view, and the navigation bar above it when it sits in a navigation
// controller, so a tap on the bar closes the keyboard too.
KeyboardDismiss *hideKeyboardWhenTappedAround(ViewController *controller);

} // namespace platform
