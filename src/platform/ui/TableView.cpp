/*
 * Shows a long sectioned list with widgets only for the items near the viewport. The sections are
 * flattened into items_, with offsets_ holding the running sum of their heights; live_ maps item
 * indexes to built widgets, and pool_ keeps row widgets for reuse. Scrolling, resizing and data
 * changes all lead to layoutPass(), which builds and measures what came into range, corrects the
 * scroll position and recycles the rest. Heights start as estimates unless the delegate fixes
 * them, so offsets of rows not yet built can still change. Taps go through handleTap(), which
 * consults the delegate, while programmatic selection does not.
 */
#include "platform/ui/TableView.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/NamedColors.h"

#include "platform/ui/Animations.h"
#include "platform/ui/TableViewCell.h"

#include <QApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QVariantAnimation>

#include <algorithm>

namespace platform {

namespace {
Q_LOGGING_CATEGORY(lcTable, "kelvaron.ui.table")

// Rows this far above and below the viewport are built too, so a short scroll shows
// finished rows.
constexpr int kMargin = 32;
const char *const kReuseProperty = "kelvaronReuseIdentifier";

// A delegate call put off until the table is consistent: display is true for a row that came on,
// false for one that went. The widget is guarded because an earlier callback may delete it.
struct Deferred {
    QPointer<QWidget> widget;
    IndexPath path;
    bool display;
};
} // namespace

TableView::TableView(QWidget *parent) : QAbstractScrollArea(parent)
{
    // A screen reader reads it as the list it is, named by its screen.
    Accessibility::setRole(this, QAccessible::List);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(20);
    // Even without data this creates the table header and footer items, so items_.front(),
    // items_.back() and offsets_.back() exist from here on.
    rebuildItems();
}

TableView::~TableView()
{
    // Nothing may call out while the widgets go: the data source may be half destroyed.
    dataSource_ = nullptr;
    delegate_ = nullptr;
}

void TableView::setDataSource(TableViewDataSource *source)
{
    // A null source leaves a table without sections.
    dataSource_ = source;
    reloadData();
}

void TableView::setDelegate(TableViewDelegate *delegate)
{
    delegate_ = delegate;
    // The delegate decides heights and section views, so everything is laid out afresh, which also
    // clears the selection.
    reloadData();
}

int TableView::numberOfRows(int section) const
{
    // Answers from the counts taken at the last reload, insertion or deletion, not from the data
    // source, so it matches items_ even when the source has already moved on.
    return section >= 0 && section < numberOfSections() ? rowCounts_[size_t(section)] : 0;
}

int TableView::totalRows() const
{
    int n = 0;
    for (int c : rowCounts_)
        n += c;
    return n;
}

bool TableView::isValid(const IndexPath &p) const
{
    return p.section >= 0 && p.section < numberOfSections() && p.row >= 0 && p.row < numberOfRows(p.section);
}

int TableView::itemIndex(const IndexPath &p) const
{
    // With sections of 2 and 1 rows, items_ holds the table header at 0, section 0 at 1 to 4,
    // section 1 at 5 to 7 and the table footer at 8. Row 0 of section 1 is thus 5 + 1 + 0 = 6.
    return isValid(p) ? sectionHeaderIndex(p.section) + 1 + p.row : -1;
}

int TableView::separatorHeight(const Item &it) const
{
    return it.kind == Kind::Row && separatorStyle_ == SeparatorStyle::SingleLine ? 1 : 0;
}

// The natural height at the viewport's width, plus the separator's pixel for a row: a size hint of
// 43 gives an item of 44. A missing widget takes no space, which is how a section without a header
// or footer ends up with a zero-height item.
int TableView::measure(QWidget *w, const Item &it) const
{
    if (!w)
        return 0;
    const int width = viewport()->width();
    int h = w->hasHeightForWidth() ? w->heightForWidth(width) : -1;
    if (h < 0)
        h = w->sizeHint().height();
    h = std::max({h, w->minimumHeight(), 0});
    return h + separatorHeight(it);
}

// Each section gets a header and a footer item even if nothing is shown there, so index arithmetic
// needs no special case. A height from the delegate is fixed and counts as measured;
// automaticDimension leaves an estimate for layoutPass() to replace.
void TableView::rebuildItems()
{
    items_.clear();
    sectionStart_.clear();
    items_.push_back({Kind::TableHeader, -1, -1, 0, false, false});
    for (int s = 0; s < numberOfSections(); ++s) {
        sectionStart_.push_back(int(items_.size()));
        for (Kind k : {Kind::SectionHeader, Kind::Row, Kind::SectionFooter}) {
            if (k == Kind::Row) {
                for (int r = 0; r < rowCounts_[size_t(s)]; ++r) {
                    const int h = delegate_ ? delegate_->heightForRow(this, {s, r}) : automaticDimension;
                    const bool fixed = h != automaticDimension;
                    items_.push_back({Kind::Row, s, r, fixed ? std::max(h, 0) : estimatedRowHeight_, fixed, fixed});
                }
                continue;
            }
            const int h = !delegate_ ? automaticDimension
                          : k == Kind::SectionHeader ? delegate_->heightForHeader(this, s)
                                                     : delegate_->heightForFooter(this, s);
            const bool fixed = h != automaticDimension;
            // Unknown header heights start at 0: a zero-height item at the edge of the
            // viewport still counts as on screen, so it is built and measured in time.
            items_.push_back({k, s, -1, fixed ? std::max(h, 0) : 0, fixed, fixed});
        }
    }
    items_.push_back({Kind::TableFooter, -1, -1, 0, false, false});
    recomputeOffsets();
}

// There is one more offset than items, the last being the content height. Heights 0, 30, 44, 44, 0
// give offsets 0, 0, 30, 74, 118, 118. Any change to a height must be followed by this before
// offsets are read again.
void TableView::recomputeOffsets()
{
    offsets_.resize(items_.size() + 1);
    int y = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        offsets_[i] = y;
        y += items_[i].height;
    }
    offsets_[items_.size()] = y;
}

bool TableView::intersects(int i, int y0, int y1) const
{
    const int top = offsets_[size_t(i)];
    const int h = items_[size_t(i)].height;
    // A zero-height item counts at both edges, while others must really overlap. For a window of 0
    // to 100, an empty item at 100 is in, but a 44 pixel row at 100 is out.
    if (h == 0)
        return top >= y0 && top <= y1;
    return top < y1 && top + h > y0;
}

// Finds an inclusive index range by binary search for the last item starting at or before y0. The
// range may be slightly too wide, so callers check with intersects(): with offsets 0, 0, 30, 74,
// 118 and a window of 30 to 74 it gives items 2 and 3, though item 3 only touches the lower edge.
void TableView::rangeFor(int y0, int y1, int &first, int &last) const
{
    const int n = int(items_.size());
    auto it = std::upper_bound(offsets_.begin(), offsets_.begin() + n, y0);
    first = std::max(0, int(it - offsets_.begin()) - 1);
    // Steps back over zero-height items that start exactly at y0, as the search lands on the last
    // item sharing that offset.
    while (first > 0 && offsets_[size_t(first - 1)] == offsets_[size_t(first)] && offsets_[size_t(first)] >= y0)
        --first;
    last = first;
    while (last < n && offsets_[size_t(last)] <= y1)
        ++last;
    last = std::min(last, n) - 1;
}

QWidget *TableView::defaultSectionTitle(const QString &title, bool header) const
{
    // A section's title is often the site's (a group's name): plain, set before the text.
    auto *label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setText(title);
    label->setObjectName(header ? QStringLiteral("sectionHeaderTitle") : QStringLiteral("sectionFooterTitle"));
    label->setWordWrap(true);
    label->setContentsMargins(16, header ? 14 : 6, 16, header ? 6 : 14);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor(0x6D, 0x6D, 0x72));
    label->setPalette(p);
    return label;
}

// Builds the widget of one item and enters it in live_, measuring it unless its height is fixed. A
// header or footer comes from the delegate's view first, then from the data source's title.
QWidget *TableView::materialise(int i)
{
    Item &it = items_[size_t(i)];
    QWidget *w = nullptr;
    switch (it.kind) {
    case Kind::Row:
        w = dataSource_ ? dataSource_->cellForRow(this, {it.section, it.row}) : nullptr;
        // A row without a cell still gets an empty widget, so it can be placed and its separator
        // drawn.
        if (!w)
            w = new QWidget;
        break;
    case Kind::SectionHeader:
    case Kind::SectionFooter: {
        const bool header = it.kind == Kind::SectionHeader;
        if (delegate_)
            w = header ? delegate_->viewForHeader(this, it.section) : delegate_->viewForFooter(this, it.section);
        if (!w && dataSource_) {
            const QString title = header ? dataSource_->titleForHeader(this, it.section)
                                         : dataSource_->titleForFooter(this, it.section);
            if (!title.isEmpty())
                w = defaultSectionTitle(title, header);
        }
        break;
    }
    default:
        break;
    }
    if (w && w->parentWidget() != viewport())
        w->setParent(viewport());
    // A null header or footer is entered too: the entry marks the item as built, so later passes
    // do not ask for it again while it stays in range.
    live_[i] = w;
    if (!it.fixed) {
        it.height = measure(w, it);
        it.measured = true;
    }
    if (auto *cell = qobject_cast<TableViewCell *>(w)) {
        // A row the user can select is a stop of the Tab key.
        cell->setFocusPolicy(allowsSelection_ ? Qt::TabFocus : Qt::NoFocus);
        // A reused cell may still carry the state of its former row, so highlight and selection
        // are set from the table's own record.
        cell->setHighlighted(false, false);
        cell->setSelected(isRowSelected({it.section, it.row}), false);
    }
    return w;
}

// Takes a widget off the screen, into the pool if it is a row with a reuse identifier, otherwise
// to deletion. It reads items_ at the same index, so it must run while items_ still matches live_,
// before the items are rebuilt or replaced.
void TableView::recycle(int i)
{
    auto found = live_.find(i);
    if (found == live_.end())
        return;
    QPointer<QWidget> w = found->second;
    live_.erase(found);
    if (!w)
        return;
    // Hidden with the focus, a row would hand it to a neighbour that may be recycled next
    // or stand for a row a reload has dropped: the list itself keeps it.
    if (w->hasFocus() || w->isAncestorOf(QApplication::focusWidget()))
        setFocus(Qt::OtherFocusReason);
    w->hide();
    const QString id = items_[size_t(i)].kind == Kind::Row ? reuseIdentifier(w) : QString();
    if (!id.isEmpty())
        pool_[id].append(w);
    else
        w->deleteLater();
}

void TableView::recycleAll()
{
    // recycle() erases its entry from the map, so the loop takes the first one anew each time.
    while (!live_.empty())
        recycle(live_.begin()->first);
}

// Repeats building and measuring until no height changes, because a measured height that differs
// from its estimate moves the items after it and can bring others into range. The limit of 16
// rounds ends the loop if heights do not settle.
void TableView::layoutPass()
{
    if (inLayout_) {
        // A callback made during the pass may ask for another layout; it is noted here and run at
        // the end rather than nested in half-updated state.
        relayoutRequested_ = true;
        return;
    }
    inLayout_ = true;
    std::vector<Deferred> deferred;
    const int vh = viewport()->height();
    int first = 0, last = -1;
    for (int iteration = 0; iteration < 16; ++iteration) {
        const int y = verticalScrollBar()->value();
        // The first item on screen stays where it is while heights above it settle.
        int rFirst = 0, rLast = -1;
        rangeFor(y, y + std::max(vh, 1), rFirst, rLast);
        int anchor = rFirst;
        while (anchor < rLast && !intersects(anchor, y, y + std::max(vh, 1)))
            ++anchor;
        // The anchor's distance from the top edge is kept across the round. If it starts at 80
        // with the scroll at 100, the delta is -20; when items above grow by 24 it starts at 104,
        // and the scroll becomes 124.
        const int anchorDelta = offsets_[size_t(anchor)] - y;

        bool changed = false;
        // The table header and footer views are not kept in live_, so they are measured in each
        // round; a missing or hidden one has height 0.
        for (Item *edge : {&items_.front(), &items_.back()}) {
            QWidget *view = edge == &items_.front() ? tableHeader_.data() : tableFooter_.data();
            const int h = view && !view->isHidden() ? measure(view, *edge) : 0;
            if (h != edge->height)
                edge->height = h, changed = true;
        }
        if (changed)
            recomputeOffsets();
        rangeFor(y - kMargin, y + vh + kMargin, first, last);
        for (int i = first; i <= last; ++i) {
            if (!intersects(i, y - kMargin, y + vh + kMargin))
                continue;
            Item &it = items_[size_t(i)];
            if (it.kind == Kind::TableHeader || it.kind == Kind::TableFooter)
                continue;
            const int before = it.height;
            if (!live_.count(i)) {
                QWidget *w = materialise(i);
                // Noted now but announced after the pass, when the row has its final place.
                if (it.kind == Kind::Row)
                    deferred.push_back({w, {it.section, it.row}, true});
            } else if (!it.fixed && !it.measured) {
                it.height = measure(live_[i], it);
                it.measured = true;
            }
            changed = changed || it.height != before;
        }
        if (!changed)
            break;
        recomputeOffsets();
        // At the very top the scroll stays at 0, so a header that gains its height appears instead
        // of being pushed out above the viewport.
        const int newY = y == 0 ? 0 : offsets_[size_t(anchor)] - anchorDelta;
        // The range comes first, because a scroll bar clamps its value to the range it has.
        updateScrollRange();
        setScrollValue(newY);
    }
    // Whatever lies outside the final range goes back to the pool.
    const int y = verticalScrollBar()->value();
    for (auto it = live_.begin(); it != live_.end();) {
        const int i = it->first;
        // The iterator moves on before recycle() erases the current map entry, which would
        // invalidate it.
        ++it;
        if (!intersects(i, y - kMargin, y + vh + kMargin)) {
            const Item &item = items_[size_t(i)];
            if (item.kind == Kind::Row)
                deferred.push_back({live_[i], {item.section, item.row}, false});
            recycle(i);
        }
    }
    updateScrollRange();
    placeWidgets();
    inLayout_ = false;

    // Callers hear about rows only once the table is consistent, so they may change it.
    QPointer<TableView> self(this);
    for (const Deferred &d : deferred) {
        if (!self)
            return;
        if (d.display) {
            // A row built in an early round may have been recycled by the final one, and an
            // earlier callback may have changed the table, so a row is announced only if its
            // widget still stands at that path.
            if (!d.widget || cellForRow(d.path) != d.widget)
                continue;
            if (delegate_)
                delegate_->willDisplayCell(this, d.widget, d.path);
            if (self)
                emit rowWillDisplay(d.path);
        } else if (delegate_ && d.widget) {
            delegate_->didEndDisplayingCell(this, d.widget, d.path);
        }
    }
    // The depth limit stops callbacks that request a layout during each pass from recursing
    // without end.
    if (self && relayoutRequested_ && layoutDepth_ < 4) {
        relayoutRequested_ = false;
        ++layoutDepth_;
        layoutPass();
        --layoutDepth_;
    }
}

void TableView::placeWidgets()
{
    const int y = verticalScrollBar()->value();
    const int width = viewport()->width();
    // The widgets draw themselves where they move, show or hide; the viewport itself draws
    // only the separators, so it is drawn again only where a row came, went or moved (all
    // of it after a scroll). Rows placed below the screen leave the screen as it was.
    const bool scrolled = y != placedAt_ || width != placedWidth_;
    // The previous pass's rectangles, keyed by widget, show what moved. Those keys may point to
    // widgets deleted since; they are compared, not dereferenced.
    QHash<const QWidget *, QRect> placed;
    placed.reserve(qsizetype(live_.size()));
    QRegion dirty;
    for (auto &[i, w] : live_) {
        if (!w)
            continue;
        const Item &it = items_[size_t(i)];
        const QRect whole(0, offsets_[size_t(i)] - y, width, it.height);
        // A row's widget ends one pixel short of its item when separators are on, leaving that
        // pixel of the viewport visible for paintEvent(). Fixed heights include this pixel.
        w->setGeometry(0, whole.top(), width, std::max(0, it.height - separatorHeight(it)));
        if (w->isHidden())
            w->show();
        placed.insert(w, whole);
        if (!scrolled) {
            const auto before = placed_.constFind(w);
            if (before == placed_.cend())
                dirty += whole;
            else if (*before != whole)
                dirty += whole.united(*before);
        }
    }
    if (!scrolled)
        for (auto before = placed_.cbegin(); before != placed_.cend(); ++before)
            if (!placed.contains(before.key()))
                dirty += before.value();
    placed_ = std::move(placed);
    placedAt_ = y;
    placedWidth_ = width;
    if (tableHeader_ && !tableHeader_->isHidden())
        tableHeader_->setGeometry(0, offsets_.front() - y, width, items_.front().height);
    if (tableFooter_ && !tableFooter_->isHidden())
        tableFooter_->setGeometry(0, offsets_[items_.size() - 1] - y, width, items_.back().height);
    if (background_) {
        background_->setGeometry(viewport()->rect());
        background_->lower();
    }
    if (scrolled)
        viewport()->update();
    else if (!dirty.isEmpty())
        viewport()->update(dirty);
}

// Content of 1000 pixels in a viewport of 400 scrolls from 0 to 600. Shrinking the range can move
// the value and so call scrollContentsBy(); the raised inLayout_ keeps that from starting a
// layout, which callers do themselves.
void TableView::updateScrollRange()
{
    const int vh = viewport()->height();
    QScrollBar *bar = verticalScrollBar();
    const bool was = inLayout_;
    inLayout_ = true;
    bar->setRange(0, std::max(0, offsets_.back() - vh));
    bar->setPageStep(std::max(1, vh));
    inLayout_ = was;
}

void TableView::setScrollValue(int y)
{
    const bool was = inLayout_;
    inLayout_ = true;
    verticalScrollBar()->setValue(y);
    inLayout_ = was;
}

// The distances are ignored: the viewport is not shifted, and layoutPass() places the widgets from
// the scroll bar's value. During a layout only the signal goes out.
void TableView::scrollContentsBy(int, int)
{
    if (!inLayout_)
        layoutPass();
    emit contentOffsetChanged(verticalScrollBar()->value());
}

bool TableView::viewportEvent(QEvent *e)
{
    if (e->type() == QEvent::Resize) {
        const int width = viewport()->width();
        // Heights depend on the width alone, so a change of height keeps the measurements. Built
        // items are measured again in the pass below, the rest when they are built.
        if (width != lastWidth_) {
            lastWidth_ = width;
            for (Item &it : items_)
                if (!it.fixed)
                    it.measured = false;
        }
        updateScrollRange();
        layoutPass();
    }
    return QAbstractScrollArea::viewportEvent(e);
}

void TableView::paintEvent(QPaintEvent *)
{
    if (separatorStyle_ != SeparatorStyle::SingleLine)
        return;
    QPainter p(viewport());
    const int y = verticalScrollBar()->value();
    const int width = viewport()->width();
    for (const auto &[i, w] : live_) {
        const Item &it = items_[size_t(i)];
        if (it.kind != Kind::Row || !w)
            continue;
        // The line fills the item's last pixel row: an item at offset 88 with height 44, scrolled
        // by 100, has it at 88 + 44 - 1 - 100 = 31.
        const int line = offsets_[size_t(i)] + it.height - 1 - y;
        p.fillRect(QRect(separatorInset_, line, width - separatorInset_, 1),
                   separatorColor_.isValid() ? separatorColor_ : NamedColors::color(QStringLiteral("SeparatorColor")));
    }
}

void TableView::reloadData()
{
    // Widgets go first, while items_ still describes them. The selection is then dropped without
    // telling the delegate, since its paths may mean other rows in the new data.
    recycleAll();
    selected_.clear();
    pressed_.reset();
    rowCounts_.clear();
    if (dataSource_) {
        const int sections = std::max(0, dataSource_->numberOfSections(this));
        for (int s = 0; s < sections; ++s)
            rowCounts_.push_back(std::max(0, dataSource_->numberOfRows(this, s)));
    }
    rebuildItems();
    updateScrollRange();
    layoutPass();
    emit rowsChanged();
}

// The rows are recycled and built again from the data source, while counts and other rows stay. A
// fixed height is kept: the delegate is not asked for it again, so a changed one needs
// reloadData().
void TableView::reloadRows(const QList<IndexPath> &rows)
{
    for (const IndexPath &p : rows) {
        const int i = itemIndex(p);
        if (i < 0)
            continue;
        recycle(i);
        Item &it = items_[size_t(i)];
        if (!it.fixed)
            it.measured = false;
    }
    layoutPass();
}

void TableView::updateRowHeights()
{
    // Marking the built rows is enough, since others are measured when they are built. Heights
    // fixed by the delegate are not affected.
    for (const auto &[i, w] : live_) {
        Item &it = items_[size_t(i)];
        if (w && !it.fixed)
            it.measured = false;
    }
    layoutPass();
}

// The data source must already contain the change when insertRows() or deleteRows() is called;
// this compares its counts with those the change should give.
bool TableView::countsMatch(const std::vector<int> &expected)
{
    if (!dataSource_)
        return expected.empty();
    if (dataSource_->numberOfSections(this) != int(expected.size()))
        return false;
    for (size_t s = 0; s < expected.size(); ++s)
        if (dataSource_->numberOfRows(this, int(s)) != expected[s])
            return false;
    return true;
}

// Paths name the rows' places after the insertion. Rows that stay keep their widgets, heights and
// selection.
void TableView::insertRows(const QList<IndexPath> &rows)
{
    std::vector<std::set<int>> added(rowCounts_.size());
    bool sound = true;
    for (const IndexPath &p : rows) {
        // The section is checked before it indexes added, and a failed set insertion reveals a
        // path given twice.
        if (p.section < 0 || p.section >= numberOfSections() || p.row < 0 || !added[size_t(p.section)].insert(p.row).second)
            sound = false;
    }
    std::vector<int> expected = rowCounts_;
    for (size_t s = 0; s < expected.size(); ++s)
        expected[s] += int(added[s].size());
    // An insertion must not leave a gap: adding row 5 to a section of 3 gives 4 rows, with 3 as
    // the highest possible index.
    for (size_t s = 0; sound && s < expected.size(); ++s)
        if (!added[s].empty() && *added[s].rbegin() >= expected[s])
            sound = false;
    if (!sound || !countsMatch(expected)) {
        // The data source disagrees with the change it announced: show what it has
        // rather than rows that do not exist.
        qCWarning(lcTable) << "inserted rows do not match the data source; reloading";
        reloadData();
        return;
    }
    std::vector<std::vector<int>> oldToNew(rowCounts_.size());
    for (size_t s = 0; s < rowCounts_.size(); ++s) {
        int next = 0;
        for (int r = 0; r < rowCounts_[s]; ++r) {
            // Old rows take the places left free by the new ones. Inserting 1 and 3 into a section
            // of 3 sends old rows 0, 1, 2 to 0, 2, 4.
            while (added[s].count(next))
                ++next;
            oldToNew[s].push_back(next++);
        }
    }
    applyMapping(oldToNew, expected);
}

// Paths name the rows' places before the deletion, unlike those of insertRows().
void TableView::deleteRows(const QList<IndexPath> &rows)
{
    std::vector<std::set<int>> removed(rowCounts_.size());
    bool sound = true;
    for (const IndexPath &p : rows) {
        if (!isValid(p) || !removed[size_t(p.section)].insert(p.row).second)
            sound = false;
    }
    std::vector<int> expected = rowCounts_;
    for (size_t s = 0; s < expected.size(); ++s)
        expected[s] -= int(removed[s].size());
    if (!sound || !countsMatch(expected)) {
        qCWarning(lcTable) << "deleted rows do not match the data source; reloading";
        reloadData();
        return;
    }
    std::vector<std::vector<int>> oldToNew(rowCounts_.size());
    for (size_t s = 0; s < rowCounts_.size(); ++s) {
        int gone = 0;
        // Each surviving row moves up by the number of deleted rows before it. Deleting row 1 of 4
        // maps the old rows to 0, -1, 1, 2, with -1 for the one that is gone.
        for (int r = 0; r < rowCounts_[s]; ++r) {
            if (removed[s].count(r)) {
                oldToNew[s].push_back(-1);
                ++gone;
            } else {
                oldToNew[s].push_back(r - gone);
            }
        }
    }
    applyMapping(oldToNew, expected);
}

// Moves the table to new row counts without rebuilding what survives. The new items, widget map
// and selection are worked out from the old state first and then put in place together, as the old
// indexes are needed throughout.
void TableView::applyMapping(const std::vector<std::vector<int>> &oldToNew, const std::vector<int> &newCounts)
{
    std::vector<Item> newItems;
    std::vector<int> newStart;
    newItems.push_back(items_.front());
    std::vector<std::vector<int>> newToOld(newCounts.size());
    for (size_t s = 0; s < newCounts.size(); ++s) {
        newToOld[s].assign(size_t(newCounts[s]), -1);
        for (size_t r = 0; r < oldToNew[s].size(); ++r)
            if (oldToNew[s][r] >= 0)
                newToOld[s][size_t(oldToNew[s][r])] = int(r);
        newStart.push_back(int(newItems.size()));
        newItems.push_back(items_[size_t(sectionHeaderIndex(int(s)))]);
        for (int nr = 0; nr < newCounts[s]; ++nr) {
            const int old = newToOld[s][size_t(nr)];
            if (old >= 0) {
                // A surviving row keeps its height and whether it was measured, so content does
                // not jump back to estimates.
                Item it = items_[size_t(sectionHeaderIndex(int(s)) + 1 + old)];
                it.row = nr;
                newItems.push_back(it);
            } else {
                const int h = delegate_ ? delegate_->heightForRow(this, {int(s), nr}) : automaticDimension;
                const bool fixed = h != automaticDimension;
                newItems.push_back({Kind::Row, int(s), nr, fixed ? std::max(h, 0) : estimatedRowHeight_, fixed, fixed});
            }
        }
        // The footer is still looked up by the old row count, since items_ and rowCounts_ have not
        // been replaced yet.
        newItems.push_back(items_[size_t(sectionHeaderIndex(int(s)) + 1 + rowCounts_[s])]);
    }
    newItems.push_back(items_.back());

    std::vector<Deferred> ended;
    std::map<int, QPointer<QWidget>> newLive;
    std::vector<int> gone;
    for (auto &[i, w] : live_) {
        const Item &it = items_[size_t(i)];
        const size_t s = size_t(it.section);
        switch (it.kind) {
        case Kind::SectionHeader:
            newLive[newStart[s]] = w;
            break;
        case Kind::SectionFooter:
            newLive[newStart[s] + 1 + newCounts[s]] = w;
            break;
        case Kind::Row:
            if (oldToNew[s][size_t(it.row)] >= 0) {
                newLive[newStart[s] + 1 + oldToNew[s][size_t(it.row)]] = w;
            } else {
                // This path is the one the row had before the change, and the delegate gets it in
                // that form.
                ended.push_back({w, {it.section, it.row}, false});
                gone.push_back(i);
            }
            break;
        default:
            break;
        }
    }
    // Recycling waits until the loop over live_ is done, because it erases from that map, but
    // comes before items_ is replaced, because it reads the item's kind.
    for (int i : gone)
        recycle(i);
    std::set<IndexPath> newSelected;
    for (const IndexPath &p : selected_) {
        const int nr = oldToNew[size_t(p.section)][size_t(p.row)];
        if (nr >= 0)
            newSelected.insert({p.section, nr});
    }
    // A press follows its row to the new index, so the release still matches; if the row is gone,
    // the press is dropped.
    if (pressed_) {
        const int nr = oldToNew[size_t(pressed_->section)][size_t(pressed_->row)];
        pressed_ = nr >= 0 ? std::optional<IndexPath>(IndexPath{pressed_->section, nr}) : std::nullopt;
    }
    live_ = std::move(newLive);
    items_ = std::move(newItems);
    sectionStart_ = std::move(newStart);
    rowCounts_ = newCounts;
    selected_ = std::move(newSelected);
    recomputeOffsets();
    updateScrollRange();
    layoutPass();
    QPointer<TableView> self(this);
    for (const Deferred &d : ended)
        if (self && delegate_ && d.widget)
            delegate_->didEndDisplayingCell(this, d.widget, d.path);
    if (self)
        emit rowsChanged();
}

// Hands out a pooled widget and removes it from the pool, skipping any deleted meanwhile. Null
// means that the caller has to make a new cell.
QWidget *TableView::dequeueReusableCell(const QString &identifier)
{
    auto found = pool_.find(identifier);
    if (found == pool_.end())
        return nullptr;
    while (!found->isEmpty()) {
        QPointer<QWidget> w = found->takeLast();
        if (!w)
            continue;
        if (auto *cell = qobject_cast<TableViewCell *>(w.data()))
            cell->prepareForReuse();
        return w;
    }
    return nullptr;
}

void TableView::setReuseIdentifier(QWidget *cell, const QString &identifier)
{
    if (cell)
        cell->setProperty(kReuseProperty, identifier);
}

// A TableViewCell's own identifier wins; the property lets other widgets be reused too. With
// neither, the result is empty and recycle() deletes the widget.
QString TableView::reuseIdentifier(const QWidget *cell)
{
    if (!cell)
        return {};
    if (auto *c = qobject_cast<const TableViewCell *>(cell); c && !c->reuseIdentifier().isEmpty())
        return c->reuseIdentifier();
    return cell->property(kReuseProperty).toString();
}

QWidget *TableView::cellForRow(const IndexPath &p) const
{
    // An invalid path gives index -1, which is not a key of live_, so it yields null just as a row
    // that is not built does.
    const auto found = live_.find(itemIndex(p));
    return found == live_.end() ? nullptr : found->second.data();
}

std::optional<IndexPath> TableView::indexPathForCell(const QWidget *cell) const
{
    for (const auto &[i, w] : live_) {
        const Item &it = items_[size_t(i)];
        if (w == cell && it.kind == Kind::Row)
            return IndexPath{it.section, it.row};
    }
    return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForRow(const QPoint &viewportPoint) const
{
    const int y = viewportPoint.y() + verticalScrollBar()->value();
    if (y < 0 || y >= offsets_.back())
        return std::nullopt;
    // Picks the last item starting at or before y, which passes over zero-height items at the same
    // offset. A point on a header or footer gives no row.
    auto it = std::upper_bound(offsets_.begin(), offsets_.begin() + qsizetype(items_.size()), y);
    const int i = int(it - offsets_.begin()) - 1;
    if (i < 0 || items_[size_t(i)].kind != Kind::Row)
        return std::nullopt;
    return IndexPath{items_[size_t(i)].section, items_[size_t(i)].row};
}

QList<QWidget *> TableView::visibleCells() const
{
    QList<QWidget *> out;
    const int y = verticalScrollBar()->value();
    // live_ also holds rows in the margin, so each is tested against the bare viewport. The map's
    // order lists them from top to bottom.
    for (const auto &[i, w] : live_)
        if (w && items_[size_t(i)].kind == Kind::Row && intersects(i, y, y + viewport()->height()))
            out << w;
    return out;
}

QList<IndexPath> TableView::indexPathsForVisibleRows() const
{
    QList<IndexPath> out;
    const int y = verticalScrollBar()->value();
    for (const auto &[i, w] : live_) {
        const Item &it = items_[size_t(i)];
        if (it.kind == Kind::Row && intersects(i, y, y + viewport()->height()))
            out << IndexPath{it.section, it.row};
    }
    return out;
}

QRect TableView::rectForRow(const IndexPath &p) const
{
    const int i = itemIndex(p);
    if (i < 0)
        return {};
    // In content coordinates, without the scroll offset, and including the separator. For a row
    // not yet measured it rests on the estimated height.
    return QRect(0, offsets_[size_t(i)], viewport()->width(), items_[size_t(i)].height);
}

int TableView::liveCellCount() const
{
    int n = 0;
    for (const auto &[i, w] : live_)
        if (w && items_[size_t(i)].kind == Kind::Row)
            ++n;
    return n;
}

void TableView::scrollToRow(const IndexPath &p, ScrollPosition position, bool animated)
{
    const int i = itemIndex(p);
    if (i < 0)
        return;
    // Measure the target first: its height decides where Middle and Bottom put it.
    const int vh = viewport()->height();
    // Going there builds rows whose real heights can shift the target, so the position is worked
    // out again, up to three times. An animated scroll starts at once from the heights known so
    // far.
    for (int pass = 0; pass < 3; ++pass) {
        const int top = offsets_[size_t(i)];
        const int h = items_[size_t(i)].height;
        int y = verticalScrollBar()->value();
        switch (position) {
        case ScrollPosition::Top:
            y = top;
            break;
        case ScrollPosition::Middle:
            // For a viewport of 400 and a row of 44 at 1000, the scroll goes to 1000 - 178 = 822,
            // before clamping to the content.
            y = top - (vh - h) / 2;
            break;
        case ScrollPosition::Bottom:
            y = top + h - vh;
            break;
        case ScrollPosition::None:
            // Moves as little as needed: a row already in full view leaves the scroll as it is.
            if (top < y)
                y = top;
            else if (top + h > y + vh)
                y = top + h - vh;
            break;
        }
        y = std::clamp(y, 0, std::max(0, offsets_.back() - vh));
        if (pass == 2 || animated) {
            setContentOffset(y, animated);
            return;
        }
        setScrollValue(y);
        layoutPass();
        if (verticalScrollBar()->value() == y && items_[size_t(i)].measured)
            break;
    }
    emit contentOffsetChanged(verticalScrollBar()->value());
}

int TableView::contentOffset() const { return verticalScrollBar()->value(); }

void TableView::setContentOffset(int y, bool animated)
{
    const int target = std::clamp(y, 0, verticalScrollBar()->maximum());
    const int duration = Animations::duration(animated);
    // A running animation must stop first, or its next step would overwrite the new position.
    if (scrollAnimation_)
        scrollAnimation_->stop();
    if (duration <= 0) {
        verticalScrollBar()->setValue(target);
        return;
    }
    if (!scrollAnimation_) {
        scrollAnimation_ = new QVariantAnimation(this);
        connect(scrollAnimation_, &QVariantAnimation::valueChanged, this,
                [this](const QVariant &v) { verticalScrollBar()->setValue(v.toInt()); });
    }
    scrollAnimation_->setDuration(duration);
    // Starting from the present value lets a scroll that was interrupted go on from where it
    // stands.
    scrollAnimation_->setStartValue(verticalScrollBar()->value());
    scrollAnimation_->setEndValue(target);
    scrollAnimation_->start();
}

int TableView::contentHeight() const { return offsets_.back(); }

void TableView::setAllowsMultipleSelection(bool on)
{
    allowsMultiple_ = on;
    if (!on && selected_.size() > 1) {
        // The last selected path in the set's order is kept. The loop runs over a copy because
        // deselectRow() erases from selected_.
        const IndexPath keep = *selected_.rbegin();
        for (const IndexPath &p : std::set<IndexPath>(selected_))
            if (p != keep)
                deselectRow(p);
    }
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() const
{
    if (selected_.empty())
        return std::nullopt;
    return *selected_.begin();
}

QList<IndexPath> TableView::indexPathsForSelectedRows() const
{
    return QList<IndexPath>(selected_.begin(), selected_.end());
}

// selected_ is the record and the cell merely shows it: a row without a widget is still noted
// here, and materialise() applies the state once it is built. The delegate is not called.
void TableView::setCellSelected(const IndexPath &p, bool on, bool animated)
{
    if (on)
        selected_.insert(p);
    else
        selected_.erase(p);
    if (auto *cell = qobject_cast<TableViewCell *>(cellForRow(p)))
        cell->setSelected(on, animated);
}

void TableView::setCellHighlighted(const IndexPath &p, bool on)
{
    if (auto *cell = qobject_cast<TableViewCell *>(cellForRow(p)))
        cell->setHighlighted(on, false);
}

// No path clears the whole selection, and an invalid one changes nothing. ScrollPosition::None
// means no scrolling here, whereas in scrollToRow() it brings the row into view.
void TableView::selectRow(const std::optional<IndexPath> &p, bool animated, ScrollPosition position)
{
    if (!p) {
        for (const IndexPath &old : std::set<IndexPath>(selected_))
            setCellSelected(old, false, animated);
        return;
    }
    if (!isValid(*p))
        return;
    if (!allowsMultiple_)
        for (const IndexPath &old : std::set<IndexPath>(selected_))
            if (old != *p)
                setCellSelected(old, false, animated);
    setCellSelected(*p, true, animated);
    if (position != ScrollPosition::None)
        scrollToRow(*p, position, animated);
}

void TableView::deselectRow(const IndexPath &p, bool animated)
{
    if (isRowSelected(p))
        setCellSelected(p, false, animated);
}

// Runs the same sequence as a tap, delegate calls included, unlike selectRow().
void TableView::activateRow(const IndexPath &p)
{
    if (allowsSelection_ && isValid(p))
        handleTap(p);
}

// The delegate may refuse by returning no path or redirect the tap by returning another. Its
// callbacks may also reload or delete the table, hence the checks of self and of the paths after
// them.
void TableView::handleTap(const IndexPath &p)
{
    QPointer<TableView> self(this);
    // With multiple selection, a tap on a selected row turns it off.
    if (allowsMultiple_ && isRowSelected(p)) {
        const std::optional<IndexPath> target = delegate_ ? delegate_->willDeselectRow(this, p) : p;
        if (!self || !target || !isValid(*target))
            return;
        deselectRow(*target);
        if (delegate_)
            delegate_->didDeselectRow(this, *target);
        return;
    }
    const std::optional<IndexPath> target = delegate_ ? delegate_->willSelectRow(this, p) : p;
    if (!self || !target || !isValid(*target))
        return;
    if (!allowsMultiple_) {
        for (const IndexPath &old : std::set<IndexPath>(selected_)) {
            if (old == *target)
                continue;
            const std::optional<IndexPath> gone = delegate_ ? delegate_->willDeselectRow(this, old) : old;
            if (!self)
                return;
            // A refusal here keeps the old row selected, while the new one is still selected
            // below.
            if (!gone || !isValid(*gone))
                continue;
            deselectRow(*gone);
            if (delegate_)
                delegate_->didDeselectRow(this, *gone);
            if (!self)
                return;
        }
    }
    // The deselection callbacks may have changed the rows since the first check.
    if (!isValid(*target))
        return;
    setCellSelected(*target, true, false);
    if (delegate_)
        delegate_->didSelectRow(this, *target);
}

void TableView::mousePressEvent(QMouseEvent *e)
{
    pressed_.reset();
    if (e->button() != Qt::LeftButton || !allowsSelection_) {
        QAbstractScrollArea::mousePressEvent(e);
        return;
    }
    const std::optional<IndexPath> p = indexPathForRow(e->position().toPoint());
    if (!p)
        return;
    e->accept();
    pressed_ = p;
    pressPos_ = e->position().toPoint();
    // A refused highlight affects only the look; the press can still become a tap.
    if (!delegate_ || delegate_->shouldHighlightRow(this, *p))
        setCellHighlighted(*p, true);
}

void TableView::mouseMoveEvent(QMouseEvent *e)
{
    if (!(e->buttons() & Qt::LeftButton)) {
        QAbstractScrollArea::mouseMoveEvent(e);
        return;
    }
    // A press that moves is a drag, not a tap: the row lets go of its highlight.
    e->accept();
    if (pressed_ && (e->position().toPoint() - pressPos_).manhattanLength() > QApplication::startDragDistance()) {
        setCellHighlighted(*pressed_, false);
        pressed_.reset();
    }
}

void TableView::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(e);
        return;
    }
    e->accept();
    if (!pressed_)
        return;
    const IndexPath p = *pressed_;
    // Cleared before handleTap(), whose callbacks may change the table. The release counts as a
    // tap only over the row that was pressed.
    pressed_.reset();
    setCellHighlighted(p, false);
    e->accept();
    if (indexPathForRow(e->position().toPoint()) == p && allowsSelection_)
        handleTap(p);
}

// The former view is hidden, not deleted, and stays a child of the viewport. The new one is shown
// after setParent(), which hides a widget, and layoutPass() gives it its height and place.
void TableView::setTableHeaderView(QWidget *view)
{
    if (tableHeader_ == view)
        return;
    if (tableHeader_)
        tableHeader_->hide();
    tableHeader_ = view;
    if (view) {
        view->setParent(viewport());
        view->show();
    }
    layoutPass();
}

void TableView::setTableFooterView(QWidget *view)
{
    if (tableFooter_ == view)
        return;
    if (tableFooter_)
        tableFooter_->hide();
    tableFooter_ = view;
    if (view) {
        view->setParent(viewport());
        view->show();
    }
    layoutPass();
}

void TableView::setBackgroundView(QWidget *view)
{
    if (background_ == view)
        return;
    if (background_)
        background_->hide();
    background_ = view;
    if (view) {
        view->setParent(viewport());
        // The background takes no space among the items, so no layout is needed; placeWidgets()
        // keeps it at the viewport's size and below the rows.
        view->setGeometry(viewport()->rect());
        view->lower();
        view->show();
    }
}

// At least 1, because rows estimated at 0 would share one offset and all count as on screen, so
// they would all be built at once. The value applies to items created afterwards.
void TableView::setEstimatedRowHeight(int h) { estimatedRowHeight_ = std::max(1, h); }

void TableView::setSeparatorStyle(SeparatorStyle s)
{
    if (separatorStyle_ == s)
        return;
    separatorStyle_ = s;
    // Measured heights include the separator's pixel, so they have to be taken again.
    for (Item &it : items_)
        if (!it.fixed)
            it.measured = false;
    layoutPass();
}

} // namespace platform
