/*
 * Works out the reading order of the focusable controls under a root widget and moves the focus
 * along it. One filter object, owned by the root, listens to both the root and the application.
 * Layout events on the root queue a re-link of Qt's focus chain, while a Tab or Shift+Tab press is
 * answered directly by sorting afresh and focusing the neighbour. Both paths use the same sort, so
 * they agree on the order.
 */
#include "platform/ui/VisualTabOrder.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace platform {

VisualTabOrder::VisualTabOrder(QWidget *root) : QObject(root), root_(root)
{
    setObjectName(QStringLiteral("visualTabOrder"));
    root->installEventFilter(this);
    // The keys go to the focused control, not to the screen: only the application sees them
    // all before they move the focus.
    qApp->installEventFilter(this);
}

VisualTabOrder *VisualTabOrder::install(QWidget *root)
{
    if (!root)
        return nullptr;
    if (auto *existing = root->findChild<VisualTabOrder *>(QStringLiteral("visualTabOrder"), Qt::FindDirectChildrenOnly))
        return existing;
    return new VisualTabOrder(root);
}

QList<QWidget *> VisualTabOrder::ordered(QWidget *root)
{
    QList<QWidget *> controls;
    // Visibility is taken relative to root, so controls count even before the screen itself is
    // shown.
    for (QWidget *w : root->findChildren<QWidget *>())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(root) && w->window() == root->window()
            && !w->focusProxy())
            controls.append(w);
    if (controls.size() < 2)
        return controls;
    struct Place {
        QWidget *widget;
        // The middle's height divided by 12 in whole numbers: middles at 97 and 105 both give row
        // 8, and 108 starts row 9.
        int row;
        bool last;
        int left;
    };
    QList<Place> places;
    for (QWidget *w : controls) {
        const QPoint at = w->mapTo(root, QPoint(0, 0));
        // Controls whose middles lie within a few pixels count as one row.
        places.append({w, (at.y() + w->height() / 2) / 12, w->property(tabLastProperty()).toBool(), at.x()});
    }
    // Comparing row numbers instead of pixel distances keeps this a strict weak ordering, which
    // the sort requires.
    std::stable_sort(places.begin(), places.end(), [](const Place &a, const Place &b) {
        if (a.row != b.row)
            return a.row < b.row;
        if (a.last != b.last)
            return b.last;
        return a.left < b.left;
    });
    QList<QWidget *> out;
    for (const Place &p : places)
        out.append(p.widget);
    return out;
}

void VisualTabOrder::apply(QWidget *root)
{
    const QList<QWidget *> controls = ordered(root);
    for (qsizetype i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls[i - 1], controls[i]);
}

void VisualTabOrder::schedule()
{
    // The root's events arrive through both filters and layouts come in bursts; one queued pass
    // covers them.
    if (pending_)
        return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
        pending_ = false;
        apply(root_);
    });
}

bool VisualTabOrder::isTabFromWithin(QObject *watched, QEvent *event) const
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Tab && key != Qt::Key_Backtab)
        return false;
    auto *from = qobject_cast<QWidget *>(watched);
    // An ignored key press travels up through the parents and would be seen again there; only the
    // focused widget's own event counts.
    return from && from == QApplication::focusWidget() && root_->isAncestorOf(from);
}

bool VisualTabOrder::eventFilter(QObject *watched, QEvent *event)
{
    if (isTabFromWithin(watched, event)) {
        // The next control is picked here rather than by the focus chain: re-linking a
        // chain that controls made later have joined can leave some of them out of it.
        const bool forward = static_cast<QKeyEvent *>(event)->key() == Qt::Key_Tab;
        QList<QWidget *> controls = ordered(root_);
        controls.removeIf([](QWidget *w) { return !w->isEnabled(); });
        const qsizetype at = controls.indexOf(static_cast<QWidget *>(watched));
        const qsizetype next = at + (forward ? 1 : -1);
        // At either end, or when the control is not in the list, the key falls through to Qt's own
        // handling. With three controls, Tab on index 2 gives 3, which is out of range.
        if (at >= 0 && next >= 0 && next < controls.size()) {
            controls[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    if (watched == root_) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::LayoutRequest:
        case QEvent::Resize:
            schedule();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace platform
