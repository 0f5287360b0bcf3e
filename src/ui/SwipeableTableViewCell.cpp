/*
 * Lets a table row slide aside over a strip of action buttons, and carries the taps, long presses
 * and selection that the sliding surface would otherwise swallow. The content view sits in a
 * container that moves with the scroll offset, above a fixed clip holding the buttons. Offset
 * changes come back through didScroll to refreshSwipeLayout, which derives the open or closed
 * state from the offset and places the views. At release targetState chooses where the content
 * settles. Opening and closing on request are queued, while reuse closes at once.
 */
#include "ui/SwipeableTableViewCell.h"

#include "platform/ui/TableView.h"
#include "ui/SwipeableCellActionsView.h"
#include "ui/SwipeableTableViewCellDelegate.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QPainter>

#include <cmath>

using platform::IndexPath;
using platform::TableView;

namespace {
// The margins a table cell gives its content view, kept while the content slides.
constexpr int kContentMargin = 16;
// In points per millisecond, so 500 points a second. A faster release decides by its direction
// alone.
constexpr qreal kOpenVelocity = 0.5;
} // namespace

SwipeableTableViewCell::SwipeableTableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent)
    : platform::TableViewCell(style, reuseIdentifier, parent)
{
    setupSwipeViews();
}

SwipeableTableViewCell::~SwipeableTableViewCell()
{
    // Cleared first, so nothing that still happens during teardown is reported to the delegate.
    delegate_ = nullptr;
    // The table can outlive the row. Qt would drop the connection by itself only in the QObject
    // destructor, after this class's members are gone.
    QObject::disconnect(tableScrollConnection_);
}

// A slow release goes by distance. With actions and gap 160 wide together, 80 uncovered opens the
// row and 79 closes it; a speed of exactly 0.5 still counts as slow.
SwipeableCellState SwipeableTableViewCell::targetState(qreal velocity, qreal revealed, qreal actionsWidth)
{
    if (velocity > kOpenVelocity)
        return SwipeableCellState::swiped;
    if (velocity < -kOpenVelocity)
        return SwipeableCellState::closed;
    return (actionsWidth + actionsGap) * 0.5 <= std::abs(revealed) ? SwipeableCellState::swiped
                                                                   : SwipeableCellState::closed;
}

void SwipeableTableViewCell::setupSwipeViews()
{
    setState(SwipeableCellState::closed);

    scrollView_ = new SwipeableCellScrollView(this);
    containerView_ = new QWidget(scrollView_);
    containerView_->setObjectName(QStringLiteral("containerView"));
    // The container is a plain widget, so its background is painted from eventFilter.
    containerView_->installEventFilter(this);
    // Reparenting takes the content view out of the base cell's own row layout.
    contentView()->setParent(containerView_);
    // setParent hides a widget, so it has to be shown again.
    contentView()->show();

    clipView_ = new QWidget(scrollView_);
    clipView_->setObjectName(QStringLiteral("clipView"));
    // Below its sibling, the container, so the resting content covers the actions and sliding
    // uncovers them.
    clipView_->lower();
    actionsView_ = new SwipeableCellActionsView(clipView_);
    actionsView_->setCell(this);
    actionsView_->setActions(actions_ ? actions_ : std::vector<SwipeableCellAction>{});

    connect(scrollView_, &SwipeableCellScrollView::didScroll, this, &SwipeableTableViewCell::scrollViewDidScroll);
    connect(scrollView_, &SwipeableCellScrollView::willEndDragging, this,
            &SwipeableTableViewCell::scrollViewWillEndDragging);
    connect(scrollView_, &SwipeableCellScrollView::didEndDragging, this,
            &SwipeableTableViewCell::scrollViewDidEndDragging);
    connect(scrollView_, &SwipeableCellScrollView::didEndDecelerating, this,
            &SwipeableTableViewCell::scrollViewDidEndScrolling);
    connect(scrollView_, &SwipeableCellScrollView::didEndScrollingAnimation, this,
            &SwipeableTableViewCell::scrollViewDidEndScrolling);
    connect(scrollView_, &SwipeableCellScrollView::tapped, this, &SwipeableTableViewCell::scrollViewTapped);
    connect(scrollView_, &SwipeableCellScrollView::longPressed, this,
            &SwipeableTableViewCell::scrollViewLongPressed);

    layoutSwipeViews();
    refreshSwipeLayout();
}

void SwipeableTableViewCell::setState(SwipeableCellState s)
{
    if (state_ == s)
        return;
    state_ = s;
    updateContainerBackground();
}

void SwipeableTableViewCell::setActions(std::optional<std::vector<SwipeableCellAction>> actions)
{
    actions_ = std::move(actions);
    actionsView_->setActions(actions_ ? actions_ : std::vector<SwipeableCellAction>{});
    layoutSwipeViews();
    refreshSwipeLayout();
}

qreal SwipeableTableViewCell::actionsWidth() const { return actionsView_->sizeHint().width(); }

qreal SwipeableTableViewCell::openOffset() const { return actionsWidth() + actionsGap; }

// A repeated call with the same table returns early and keeps the existing connection.
void SwipeableTableViewCell::setTableView(TableView *table)
{
    if (tableView_ == table)
        return;
    tableView_ = table;
    attachToTableView();
}

void SwipeableTableViewCell::attachToTableView()
{
    // The connection to the former table goes first, also when the row now has none.
    QObject::disconnect(tableScrollConnection_);
    if (!tableView_)
        return;
    // The table moving under a held finger is a scroll, not a press on this row.
    tableScrollConnection_ = connect(tableView_, &TableView::contentOffsetChanged, this,
                                     [this] { setHighlighted(false, false); });
}

void SwipeableTableViewCell::setShowsSectionIndex(bool on)
{
    // Room for a section index narrows the content by the padding and moves the actions left by
    // the same amount.
    additionalPadding_ = on ? sectionIndexPadding : 0;
    trailingOffset_ = on ? -sectionIndexPadding : -trailingInset;
    layoutSwipeViews();
}

bool SwipeableTableViewCell::event(QEvent *e)
{
    if (e->type() == QEvent::ParentChange) {
        // Rows live in the table's viewport, one level below the table itself.
        QWidget *p = parentWidget();
        // A direct table parent is tried first, then the grandparent. Neither being a table, or
        // having no parent at all, clears the stored table.
        TableView *table = qobject_cast<TableView *>(p);
        if (!table && p)
            table = qobject_cast<TableView *>(p->parentWidget());
        setTableView(table);
    }
    return platform::TableViewCell::event(e);
}

void SwipeableTableViewCell::resizeEvent(QResizeEvent *e)
{
    platform::TableViewCell::resizeEvent(e);
    updateContainerBackground();
    // While a finger or a settling animation drives the offset it is left alone; otherwise an open
    // row is set again to the full opening, and a closed one to 0.
    if (!scrollView_->isTracking() && !scrollView_->isDecelerating()) {
        layoutSwipeViews();
        scrollView_->setContentOffset(state_ == SwipeableCellState::swiped ? openOffset() : 0);
    }
    layoutSwipeViews();
    refreshSwipeLayout();
}

// Places the views from the current size and offset and changes no state, so it may run any number
// of times. With a width of 320, actions of 140 and an offset of 100, the container starts at
// -100, while the clip starts at 180 + trailingOffset_ whatever the offset is.
void SwipeableTableViewCell::layoutSwipeViews()
{
    const int w = width();
    const int h = height();
    const int actions = int(actionsWidth());
    scrollView_->setGeometry(rect());
    // The extra width beyond the view is the actions plus the gap, which lets a drag reach the
    // same offset as openOffset.
    scrollView_->setContentWidth(w + actions + actionsGap);
    const int offset = int(std::lround(scrollView_->contentOffset()));
    const int containerWidth = std::max(0, w - int(additionalPadding_));
    containerView_->setGeometry(-offset, 0, containerWidth, h);
    // heightForWidth subtracts the same padding and margins; change both together, or text wraps
    // at another width than was measured.
    contentView()->setGeometry(kContentMargin, 0, std::max(0, containerWidth - 2 * kContentMargin), h);
    clipView_->setGeometry(w + trailingOffset_ - actions, 0, actions, h);
    actionsView_->setGeometry(0, 0, actions, h);
}

// Brings state, visibility and gestures in line with the offset. Any offset other than 0 counts as
// swiped, so a row is already swiped from the first step of a drag.
void SwipeableTableViewCell::refreshSwipeLayout()
{
    const qreal offset = scrollView_->contentOffset();
    setState(offset != 0 ? SwipeableCellState::swiped : SwipeableCellState::closed);
    layoutSwipeViews();
    // The actions show only while the content has moved away from them.
    clipView_->setVisible(offset > 0);
    // Moving content takes neither taps nor long presses. At rest an open row takes a tap, which
    // closes it, but no long press.
    if (scrollView_->isDragging() || scrollView_->isDecelerating()) {
        scrollView_->setTapEnabled(false);
        scrollView_->setLongPressEnabled(false);
    } else {
        scrollView_->setTapEnabled(true);
        scrollView_->setLongPressEnabled(state_ == SwipeableCellState::closed);
    }
    scrollView_->setScrollEnabled(true);
}

// The fill is for an open row that is neither selected nor highlighted and has a visible colour of
// its own; in other cases the container stays transparent. Callers run this after the change,
// since it reads the new state.
void SwipeableTableViewCell::updateContainerBackground()
{
    // The first setState call in setupSwipeViews comes before the container exists.
    if (!containerView_)
        return;
    QColor fill = Qt::transparent;
    if (!isSelected() && !isHighlighted() && state_ == SwipeableCellState::swiped) {
        const QColor own = backgroundColor();
        if (own.isValid() && own.alpha() > 0)
            fill = own;
    }
    containerFill_ = fill;
    containerView_->update();
}

bool SwipeableTableViewCell::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == containerView_ && e->type() == QEvent::Paint && containerFill_.alpha() > 0) {
        // The content covers the actions while it slides, except its trailing gap: the
        // open actions reach into that gap and must show whole.
        QPainter p(containerView_);
        QRect r = containerView_->rect();
        r.setWidth(std::max(0, r.width() - int(actionsGap)));
        p.fillRect(r, containerFill_);
    }
    // The paint event is passed on, so whatever the container draws itself comes on top of the
    // fill.
    return platform::TableViewCell::eventFilter(watched, e);
}

void SwipeableTableViewCell::paintEvent(QPaintEvent *e) { platform::TableViewCell::paintEvent(e); }

void SwipeableTableViewCell::tellDelegate(SwipeableCellState s)
{
    if (delegate_)
        delegate_->swipeableCell(this, s);
}

// Runs after the current event, and not at all if the cell is destroyed before then. The new
// offset reaches refreshSwipeLayout through didScroll.
void SwipeableTableViewCell::showSwipeActions(bool animated)
{
    QMetaObject::invokeMethod(
        this,
        [this, animated] {
            scrollView_->setContentOffset(openOffset(), animated);
            tellDelegate(SwipeableCellState::swiped);
        },
        Qt::QueuedConnection);
}

void SwipeableTableViewCell::keyPressEvent(QKeyEvent *e)
{
    // Menu and Shift+F10 are the usual keys for a context menu. Here they open the actions, and a
    // row without any leaves them to the base class.
    const bool menu = e->key() == Qt::Key_Menu || (e->key() == Qt::Key_F10 && e->modifiers() == Qt::ShiftModifier);
    if (menu && actionsView_ && !actionsView_->actionItemViews().isEmpty()) {
        e->accept();
        // Not animated, so the buttons are already uncovered when the focus call below looks for a
        // visible one. Calls queued to the same object run in the order they were posted.
        showSwipeActions(false);
        // After the row has opened (the opening is queued too).
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The list is in action order, so the focus goes to the button nearest the edge.
                for (const QPointer<ActionItemView> &item : actionsView_->actionItemViews())
                    if (item && item->isVisible()) {
                        item->setFocus(Qt::TabFocusReason);
                        return;
                    }
            },
            Qt::QueuedConnection);
        return;
    }
    // A closed row leaves Escape to the base class.
    if (e->key() == Qt::Key_Escape && state_ == SwipeableCellState::swiped) {
        e->accept();
        hideSwipeActions();
        // The focus may be on an action button that is about to be covered, so the row takes it
        // back.
        setFocus(Qt::OtherFocusReason);
        return;
    }
    platform::TableViewCell::keyPressEvent(e);
}

void SwipeableTableViewCell::addContextActions(QMenu *menu)
{
    if (!actions_)
        return;
    for (const SwipeableCellAction &action : *actions_) {
        // An entry needs text to show and something to run, so an action with just an icon is left
        // out of the menu.
        if (!action.title || action.title->string().isEmpty() || !action.action)
            continue;
        // The callback is copied into the connection, so replacing actions_ while the menu is open
        // does not affect it.
        QAction *item = menu->addAction(action.title->string());
        // After the menu has closed: the action may rebuild the list, this row and the
        // menu with it.
        connect(item, &QAction::triggered, this,
                [this, run = action.action] { QMetaObject::invokeMethod(this, run, Qt::QueuedConnection); });
    }
}

void SwipeableTableViewCell::contextMenuEvent(QContextMenuEvent *e)
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    addContextActions(menu);
    if (menu->isEmpty()) {
        // WA_DeleteOnClose frees a menu that was shown and closed; this one was not shown.
        delete menu;
        platform::TableViewCell::contextMenuEvent(e);
        return;
    }
    e->accept();
    // Returns at once, unlike exec, and the menu lives on until it closes.
    menu->popup(e->globalPos());
}

void SwipeableTableViewCell::hideSwipeActions()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            scrollView_->setContentOffset(0, false);
            // An offset that was already 0 sends no didScroll, so the refresh is called directly.
            refreshSwipeLayout();
            tellDelegate(SwipeableCellState::closed);
        },
        Qt::QueuedConnection);
}

void SwipeableTableViewCell::hideOtherSwipeActions()
{
    // Only open cells are closed, so a delegate hears "closed" from cells that moved.
    for (SwipeableTableViewCell *cell : swipeableCells(tableView_))
        if (cell != this && cell->state() == SwipeableCellState::swiped)
            cell->hideSwipeActions();
}

// Covers the rows now visible. A null table gives an empty list, so callers need no check of their
// own.
QList<SwipeableTableViewCell *> SwipeableTableViewCell::swipeableCells(TableView *table)
{
    QList<SwipeableTableViewCell *> out;
    if (!table)
        return out;
    for (QWidget *w : table->visibleCells())
        if (auto *cell = qobject_cast<SwipeableTableViewCell *>(w))
            out.append(cell);
    return out;
}

bool SwipeableTableViewCell::hasSwipedCell(TableView *table)
{
    for (SwipeableTableViewCell *cell : swipeableCells(table))
        if (cell->state() == SwipeableCellState::swiped)
            return true;
    return false;
}

// Does not look at the state, so the delegates of closed rows hear "closed" as well.
void SwipeableTableViewCell::hideAllSwipeActions(TableView *table)
{
    for (SwipeableTableViewCell *cell : swipeableCells(table))
        cell->hideSwipeActions();
}

std::optional<IndexPath> SwipeableTableViewCell::indexPath() const
{
    if (!tableView_)
        return std::nullopt;
    return tableView_->indexPathForCell(this);
}

// Without a table, a delegate or an index path there is nobody to ask, and the answer is yes.
bool SwipeableTableViewCell::shouldHighlight()
{
    if (!tableView_ || !tableView_->delegate())
        return true;
    const auto p = indexPath();
    return p ? tableView_->delegate()->shouldHighlightRow(tableView_, *p) : true;
}

// Does by hand what the table does for a tap: ask the delegate, select, then tell it.
// willSelectRow may return another row, or none to refuse.
void SwipeableTableViewCell::selectCell()
{
    if (state_ == SwipeableCellState::swiped || !tableView_ || !tableView_->delegate())
        return;
    QPointer<TableView> table = tableView_;
    std::optional<IndexPath> p = indexPath();
    if (p)
        p = table->delegate()->willSelectRow(table, *p);
    // The delegate may have reloaded or destroyed the table, and this cell with it, so from here
    // on the code uses locals alone and checks the path again.
    if (!p || !table || !table->isValid(*p))
        return;
    table->selectRow(p, false, TableView::ScrollPosition::None);
    if (table->delegate())
        table->delegate()->didSelectRow(table, *p);
}

// Mirrors selectCell, with the same guard on the table and the path after the delegate has been
// asked.
void SwipeableTableViewCell::deselectCell()
{
    if (state_ == SwipeableCellState::swiped || !tableView_ || !tableView_->delegate())
        return;
    QPointer<TableView> table = tableView_;
    std::optional<IndexPath> p = indexPath();
    if (p)
        p = table->delegate()->willDeselectRow(table, *p);
    if (!p || !table || !table->isValid(*p))
        return;
    table->deselectRow(*p, false);
    if (table->delegate())
        table->delegate()->didDeselectRow(table, *p);
}

// The first matching case wins. With another row open, a tap closes that row and selects nothing;
// an open row closes itself before its selection is considered.
void SwipeableTableViewCell::scrollViewTapped()
{
    if (state_ == SwipeableCellState::swiped)
        hideSwipeActions();
    else if (hasSwipedCell(tableView_))
        hideOtherSwipeActions();
    else if (isSelected())
        deselectCell();
    else if (shouldHighlight())
        selectCell();
}

void SwipeableTableViewCell::scrollViewLongPressed(SwipeableCellScrollView::LongPressState s)
{
    switch (s) {
    case SwipeableCellScrollView::LongPressState::Began:
        // The highlight also serves as the mark of a live press: Ended acts if it is still there.
        if (shouldHighlight() && !isHighlighted())
            setHighlighted(true, false);
        break;
    case SwipeableCellScrollView::LongPressState::Ended:
        // If the table scrolled under the finger, attachToTableView's handler has removed the
        // highlight, and the release does nothing.
        if (isHighlighted()) {
            setHighlighted(false, false);
            scrollViewTapped();
        }
        break;
    case SwipeableCellScrollView::LongPressState::Cancelled:
        setHighlighted(false, false);
        break;
    }
}

void SwipeableTableViewCell::scrollViewDidScroll()
{
    // Has to come before the refresh: deselectCell returns early on a swiped row, and on the first
    // step of a drag state_ still says closed.
    if (isSelected())
        deselectCell();
    // A refusal puts the content back to 0, which enters this method once more. The second round
    // finds the offset unchanged and ends there.
    if (delegate_ && !delegate_->swipeableCellShouldSwipe(this))
        scrollView_->setContentOffset(0);
    refreshSwipeLayout();
}

// Chooses the resting offset and tells the delegate at release, before the content has settled;
// swipeableCellDidEndScrolling follows if the content still has to travel.
void SwipeableTableViewCell::scrollViewWillEndDragging(qreal velocity, qreal *targetOffset)
{
    const SwipeableCellState target = targetState(velocity, scrollView_->contentOffset(), actionsWidth());
    *targetOffset = target == SwipeableCellState::swiped ? openOffset() : 0;
    tellDelegate(target);
    // state_ follows the present offset and not the target, so other rows close even when this one
    // is about to slide shut.
    if (state_ == SwipeableCellState::swiped && !(delegate_ && delegate_->allowsMultipleSwipedCells()))
        hideOtherSwipeActions();
}

void SwipeableTableViewCell::scrollViewDidEndDragging(bool willDecelerate)
{
    // Content released exactly at its target gets no later end signal, so taps are enabled again
    // here. Otherwise scrollViewDidEndScrolling does it.
    if (!willDecelerate)
        refreshSwipeLayout();
}

void SwipeableTableViewCell::scrollViewDidEndScrolling()
{
    refreshSwipeLayout();
    if (delegate_)
        delegate_->swipeableCellDidEndScrolling(this);
}

void SwipeableTableViewCell::setSelected(bool selected, bool animated)
{
    actionsView_->storeItemColors();
    platform::TableViewCell::setSelected(selected, animated);
    actionsView_->restoreItemColors();
    // Comes after the base call, because the fill depends on the new selection.
    updateContainerBackground();
}

void SwipeableTableViewCell::setHighlighted(bool highlighted, bool animated)
{
    platform::TableViewCell::setHighlighted(highlighted, animated);
    updateContainerBackground();
}

void SwipeableTableViewCell::prepareForReuse()
{
    platform::TableViewCell::prepareForReuse();
    // A row handed out again must not show the previous row's open actions, not even
    // for one frame, so this closes at once rather than after the current event.
    if (state_ == SwipeableCellState::swiped) {
        scrollView_->setContentOffset(0, false);
        refreshSwipeLayout();
        tellDelegate(SwipeableCellState::closed);
    }
}

bool SwipeableTableViewCell::hasHeightForWidth() const { return true; }

// The height the content needs at the width it will really get: 320 without index padding leaves
// 320 - 32 = 288. Without a layout that depends on width the size hint's height is used, and
// minimum heights set the floor.
int SwipeableTableViewCell::heightForWidth(int width) const
{
    const int inner = std::max(0, width - int(additionalPadding_) - 2 * kContentMargin);
    QLayout *l = contentView()->layout();
    int h = -1;
    if (l && l->hasHeightForWidth())
        h = l->totalHeightForWidth(inner);
    if (h < 0)
        h = contentView()->sizeHint().height();
    return std::max({h, contentView()->minimumHeight(), minimumHeight()});
}

QSize SwipeableTableViewCell::sizeHint() const
{
    // At least the present width, so the height is worked out for the row as it is laid out now.
    const int w = std::max(width(), contentView()->sizeHint().width() + 2 * kContentMargin);
    return {w, heightForWidth(w)};
}
