#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "ui/SwipeableCellAction.h"
#include "ui/SwipeableCellScrollView.h"
#include "ui/SwipeableCellState.h"

#include <QPointer>

#include <optional>
#include <vector>

class SwipeableCellActionsView;
class SwipeableTableViewCellDelegate;

// A table row whose content slides to the left under a sideways drag and uncovers a row of
// action buttons at its trailing edge. Because the sliding surface covers the whole row,
// the cell itself turns taps and long presses into the table's highlight and selection,
// with the table delegate's will/did calls. At most one cell of a table is open unless the
// delegate allows more.
//
// Subclasses put their widgets in contentView(), as with any table cell.
class SwipeableTableViewCell : public platform::TableViewCell {
    Q_OBJECT
public:
    // The gap between the content and the actions when the cell is open.
    static constexpr qreal actionsGap = 8;
    // Trailing inset of the actions, without and with a section index beside the table.
    static constexpr int trailingInset = 16;
    static constexpr int sectionIndexPadding = 30;

    explicit SwipeableTableViewCell(Style style = Style::Default, const QString &reuseIdentifier = {},
                                    QWidget *parent = nullptr);
    ~SwipeableTableViewCell() override;

    // Where a released drag settles: velocity in points per millisecond (positive when
    // the content moves left), revealed the width the content has slid aside,
    // actionsWidth the width of the action buttons.
    static SwipeableCellState targetState(qreal velocity, qreal revealed, qreal actionsWidth);

    void setDelegate(SwipeableTableViewCellDelegate *delegate) { delegate_ = delegate; }
    SwipeableTableViewCellDelegate *delegate() const { return delegate_; }

    SwipeableCellState state() const { return state_; }
    void setActions(std::optional<std::vector<SwipeableCellAction>> actions);
    const std::optional<std::vector<SwipeableCellAction>> &actions() const { return actions_; }

    platform::TableView *tableView() const { return tableView_; }
    void setTableView(platform::TableView *table);

    // 30 while the table shows a section index beside its rows, which the actions avoid.
    void setShowsSectionIndex(bool on);
    qreal additionalPadding() const { return additionalPadding_; }

    QWidget *containerView() const { return containerView_; }
    SwipeableCellScrollView *scrollView() const { return scrollView_; }
    SwipeableCellActionsView *actionsView() const { return actionsView_; }
    QWidget *clipView() const { return clipView_; }
    qreal openOffset() const;

    virtual bool shouldHighlight();
    virtual void selectCell();
    virtual void deselectCell();
    // Both run after the current event has been handled.
    virtual void showSwipeActions(bool animated);
    virtual void hideSwipeActions();
    virtual void hideOtherSwipeActions();
    virtual void refreshSwipeLayout();

    // Every visible swipeable cell of the table.
    static QList<SwipeableTableViewCell *> swipeableCells(platform::TableView *table);
    static bool hasSwipedCell(platform::TableView *table);
    static void hideAllSwipeActions(platform::TableView *table);

    void setSelected(bool selected, bool animated) override;
    void setHighlighted(bool highlighted, bool animated) override;
    void prepareForReuse() override;
    // A tap handed on by a child (a copyable text) acts as a tap on the sliding content.
    void tap() override { scrollViewTapped(); }
    // The swipe actions by their titles, each doing what a tap on its button does.
    void addContextActions(QMenu *menu) override;

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    virtual void setupSwipeViews();
    virtual void updateContainerBackground();
    void resizeEvent(QResizeEvent *e) override;
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    // The menu key (or Shift+F10) shows the actions and focuses the first; Escape closes them.
    void keyPressEvent(QKeyEvent *e) override;
    // A right click on the row offers its actions as a menu.
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    void setState(SwipeableCellState s);
    void attachToTableView();
    void layoutSwipeViews();
    std::optional<platform::IndexPath> indexPath() const;
    void scrollViewTapped();
    void scrollViewLongPressed(SwipeableCellScrollView::LongPressState s);
    void scrollViewDidScroll();
    void scrollViewWillEndDragging(qreal velocity, qreal *targetOffset);
    void scrollViewDidEndDragging(bool willDecelerate);
    void scrollViewDidEndScrolling();
    qreal actionsWidth() const;
    void tellDelegate(SwipeableCellState s);

    SwipeableTableViewCellDelegate *delegate_ = nullptr;
    SwipeableCellState state_ = SwipeableCellState::closed;
    std::optional<std::vector<SwipeableCellAction>> actions_;
    QPointer<platform::TableView> tableView_;
    QMetaObject::Connection tableScrollConnection_;
    qreal additionalPadding_ = 0;
    int trailingOffset_ = -trailingInset;
    QColor containerFill_ = Qt::transparent;
    QWidget *containerView_ = nullptr;
    SwipeableCellScrollView *scrollView_ = nullptr;
    SwipeableCellActionsView *actionsView_ = nullptr;
    QWidget *clipView_ = nullptr;
};
