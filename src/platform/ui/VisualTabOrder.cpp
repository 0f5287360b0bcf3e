#include "platform/ui/VisualTabOrder.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace platform {

VisualTabOrder::VisualTabOrder(QWidget *root) : QObject(root), root_(root)
{
    setObjectName(QStringLiteral("visualTabOrder"));
    root->installEventFilter(this);
}

VisualTabOrder *VisualTabOrder::install(QWidget *root)
{
    if (!root)
        return nullptr;
    if (auto *existing = root->findChild<VisualTabOrder *>(QStringLiteral("visualTabOrder"), Qt::FindDirectChildrenOnly))
        return existing;
    return new VisualTabOrder(root);
}

void VisualTabOrder::apply(QWidget *root)
{
    QList<QWidget *> controls;
    for (QWidget *w : root->findChildren<QWidget *>())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(root) && w->window() == root->window()
            && !w->focusProxy())
            controls.append(w);
    if (controls.size() < 2)
        return;
    struct Place {
        QWidget *widget;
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
    std::stable_sort(places.begin(), places.end(), [](const Place &a, const Place &b) {
        if (a.row != b.row)
            return a.row < b.row;
        if (a.last != b.last)
            return b.last;
        return a.left < b.left;
    });
    for (qsizetype i = 1; i < places.size(); ++i)
        QWidget::setTabOrder(places[i - 1].widget, places[i].widget);
}

void VisualTabOrder::schedule()
{
    if (pending_)
        return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
        pending_ = false;
        apply(root_);
    });
}

bool VisualTabOrder::eventFilter(QObject *watched, QEvent *event)
{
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
