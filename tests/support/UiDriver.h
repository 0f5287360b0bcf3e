#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>

class QAccessibleInterface;

// Drives widgets the way a user does, for offscreen widget tests: finds what is visible
// by object name or by the text on it, clicks at the centre, types, swipes, waits for a
// condition, and saves pictures of what is shown.
class UiDriver {
public:
    // The visible widget of type T under root named name, or nullptr.
    template <typename T = QWidget>
    static T *findByName(QWidget *root, const QString &name)
    {
        if (!root)
            return nullptr;
        const auto all = root->findChildren<T *>(name);
        for (T *w : all)
            if (w->isVisible())
                return w;
        return nullptr;
    }

    // The visible button, label or line edit under root whose text is text (a button's
    // mnemonic '&' ignored), or nullptr. The topmost match (the last created) wins.
    static QWidget *findByText(QWidget *root, const QString &text);
    static QList<QWidget *> findAllByText(QWidget *root, const QString &text);
    // All texts shown under root (buttons, labels, line edits), for failure messages.
    static QStringList visibleTexts(QWidget *root);
    // The first shown object of the accessibility tree under iface a screen reader reads by name.
    static QAccessibleInterface *findAccessible(QAccessibleInterface *iface, const QString &name);

    // A left click at the widget's centre (or at pos); false when the widget is missing,
    // hidden or disabled.
    static bool click(QWidget *widget);
    static bool click(QWidget *widget, const QPoint &pos);
    static bool clickText(QWidget *root, const QString &text);
    // Focuses the widget and types text: ASCII key by key, other text as an input method
    // commits it.
    static bool type(QWidget *widget, const QString &text);
    // Press at from, move in steps, release at to (positions in widget's coordinates).
    static void swipe(QWidget *widget, const QPoint &from, const QPoint &to, int steps = 8);
    // The drag from view's left edge rightward that takes a screen back, halfway down,
    // pressed on whatever shows under its start.
    static void dragFromLeftEdge(QWidget *view);

    // The name a screen reader reads for what has the keyboard focus when it reads as a
    // button; empty otherwise.
    static QString focusedButtonName();
    // Whether the widget draws color (within a small tolerance) anywhere in area (its
    // coordinates): a focus ring or a mark that shows.
    static bool drawsColor(QWidget *widget, const QRect &area, const QColor &color);

    static bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 5000);

    // Saves what the widget shows as a PNG; false when the file cannot be written.
    static bool grab(QWidget *widget, const QString &path);
};
