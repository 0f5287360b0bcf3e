#pragma once

#include "ui/ActionItemView.h"
#include "ui/SwipeableCellAction.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QHBoxLayout;
class SwipeableTableViewCell;

// The row of action buttons at a swipeable cell's trailing edge. The first action of the
// list sits next to the edge, the last one furthest in; the view is exactly as wide as its
// buttons.
class SwipeableCellActionsView : public QWidget {
    Q_OBJECT
public:
    explicit SwipeableCellActionsView(QWidget *parent = nullptr);

    // Not owned; the cell that shows this view.
    void setCell(SwipeableTableViewCell *cell) { cell_ = cell; }
    SwipeableTableViewCell *cell() const { return cell_; }

    virtual void removeActionItems();
    virtual void setActions(const std::optional<std::vector<SwipeableCellAction>> &actions);
    // Around a change of the cell's selection, so the buttons keep their colours.
    virtual void storeItemColors();
    virtual void restoreItemColors();

    const QList<QPointer<ActionItemView>> &actionItemViews() const { return actionItemViews_; }
    int storedColorCount() const { return int(actionItemViewBackgroundColors_.size()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    SwipeableTableViewCell *cell_ = nullptr;
    QList<QPointer<ActionItemView>> actionItemViews_;
    QList<QColor> actionItemViewBackgroundColors_;
    QHBoxLayout *row_ = nullptr;
};
