/*
 * Keeps a row of action buttons in step with a list of actions, and sizes itself to them. A new
 * list first removes the old buttons, then creates one per action and adds them to the layout in
 * reverse. The colour list is a snapshot matched to the buttons by position, taken and given back
 * around a change made by the caller.
 */
#include "ui/SwipeableCellActionsView.h"

#include <QBoxLayout>

SwipeableCellActionsView::SwipeableCellActionsView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("actionsView"));
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);
}

void SwipeableCellActionsView::removeActionItems()
{
    const auto children = findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *w : children) {
        // Direct children without the action tag are not this method's to remove.
        if (ActionItemView::tagOf(w) != ActionItemView::tag)
            continue;
        row_->removeWidget(w);
        w->hide();
        // Deletion waits for the event loop, as the call may come from a button's own tap.
        // Detaching it at once keeps it out of the next findChildren.
        w->deleteLater();
        w->setParent(nullptr);
    }
    actionItemViews_.clear();
    updateGeometry();
    adjustSize();
}

void SwipeableCellActionsView::setActions(const std::optional<std::vector<SwipeableCellAction>> &actions)
{
    removeActionItems();
    if (!actions || actions->empty())
        return;
    for (size_t i = 0; i < actions->size(); ++i)
        actionItemViews_.append(ActionItemView::make((*actions)[i], int(i), this));
    // Laid out from the last action to the first, left to right, so the first action
    // ends up next to the cell's edge.
    for (int k = 0; k < actionItemViews_.size(); ++k) {
        // With three actions, k = 0, 1, 2 picks indexes 2, 1, 0, so action 0 is added last and
        // ends up rightmost.
        ActionItemView *item = actionItemViews_[actionItemViews_.size() - 1 - k];
        item->setObjectName(QStringLiteral("actionItemView%1").arg(k));
        row_->addWidget(item, 0, Qt::AlignVCenter);
        item->show();
    }
    updateGeometry();
    adjustSize();
}

void SwipeableCellActionsView::storeItemColors()
{
    // A button that is gone stores an invalid colour, which keeps the later positions aligned.
    actionItemViewBackgroundColors_.clear();
    for (const auto &item : std::as_const(actionItemViews_))
        actionItemViewBackgroundColors_.append(item ? item->backgroundColor() : QColor());
}

void SwipeableCellActionsView::restoreItemColors()
{
    // Bounded by both lists, in case the buttons were replaced since the colours were stored.
    for (int i = 0; i < actionItemViewBackgroundColors_.size() && i < actionItemViews_.size(); ++i)
        if (actionItemViews_[i])
            actionItemViews_[i]->setBackgroundColor(actionItemViewBackgroundColors_[i]);
    actionItemViewBackgroundColors_.clear();
}

QSize SwipeableCellActionsView::sizeHint() const
{
    // Widths add up and the tallest item sets the height: three items of 70 by 113 give 210 by
    // 113.
    qreal w = 0, h = 0;
    for (const auto &item : actionItemViews_) {
        if (!item)
            continue;
        w += item->viewiWidth();
        h = std::max(h, item->viewHeight());
    }
    return QSizeF(w, h).toSize();
}
