#include "platform/ui/KeyboardDismiss.h"

#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace platform {

KeyboardDismiss::KeyboardDismiss(QWidget *view) : QObject(view)
{
    setObjectName(QStringLiteral("kelvaronKeyboardDismiss"));
    views_ << view;
    // Presses inside the views reach their deepest widget first, which may take them for
    // itself; watching at the application sees every tap without taking it.
    qApp->installEventFilter(this);
}

KeyboardDismiss *KeyboardDismiss::install(QWidget *view)
{
    if (!view)
        return nullptr;
    if (auto *existing = view->findChild<KeyboardDismiss *>(QStringLiteral("kelvaronKeyboardDismiss"),
                                                           Qt::FindDirectChildrenOnly))
        return existing;
    return new KeyboardDismiss(view);
}

void KeyboardDismiss::addView(QWidget *view)
{
    if (view && !views_.contains(view))
        views_ << view;
}

bool KeyboardDismiss::isTextInput(const QWidget *w)
{
    for (; w; w = w->parentWidget()) {
        if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w))
            return true;
        if (auto *te = qobject_cast<const QTextEdit *>(w))
            return !te->isReadOnly();
        if (auto *pe = qobject_cast<const QPlainTextEdit *>(w))
            return !pe->isReadOnly();
        if (auto *combo = qobject_cast<const QComboBox *>(w))
            return combo->isEditable();
        if (w->isWindow())
            break;
    }
    return false;
}

void KeyboardDismiss::dismissKeyboard(QWidget *view)
{
    if (!view)
        return;
    QWidget *focus = QApplication::focusWidget();
    // The field gives up the keyboard to its screen, not to nothing: the screen's keys
    // (Escape, its shortcuts) still reach it.
    if (focus && (focus == view || view->isAncestorOf(focus)) && isTextInput(focus)) {
        if (view->isVisible() && view->isEnabled())
            view->setFocus(Qt::OtherFocusReason);
        else
            focus->clearFocus();
    }
}

bool KeyboardDismiss::covers(const QWidget *w) const
{
    for (const QPointer<QWidget> &v : views_)
        if (v && (w == v || v->isAncestorOf(w)))
            return true;
    return false;
}

bool KeyboardDismiss::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonRelease)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w)
        return false;
    auto *me = static_cast<QMouseEvent *>(e);
    if (e->type() == QEvent::MouseButtonPress) {
        // A press is seen once per widget it propagates through; the first is the widget
        // actually under the pointer, which also receives the release.
        if (e == lastPress_)
            return false;
        lastPress_ = e;
        pressed_ = covers(w) ? w : nullptr;
        pressAt_ = me->globalPosition().toPoint();
        return false;
    }
    lastPress_ = nullptr;
    if (!pressed_ || w != pressed_)
        return false;
    QPointer<QWidget> target = pressed_;
    pressed_ = nullptr;
    if ((me->globalPosition().toPoint() - pressAt_).manhattanLength() > QApplication::startDragDistance())
        return false;
    if (isTextInput(target))
        return false;
    for (const QPointer<QWidget> &v : std::as_const(views_))
        dismissKeyboard(v);
    return false;
}

KeyboardDismiss *hideKeyboardWhenTappedAround(ViewController *controller)
{
    if (!controller)
        return nullptr;
    KeyboardDismiss *dismiss = KeyboardDismiss::install(controller->view());
    if (NavigationController *navigation = controller->navigationController())
        dismiss->addView(navigation->navigationBar());
    return dismiss;
}

} // namespace platform
