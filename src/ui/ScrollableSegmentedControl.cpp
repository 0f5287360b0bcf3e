/*
 * Keeps a list of segments and shows it as a row of cells inside a scroll area without visible
 * scroll bars. A change to the segments, the style or the size works out the common item width
 * first and then goes through refresh, which throws the cells away, builds new ones and marks the
 * selected one again. Choosing a segment, by tap, key or code, ends in setSelectedSegmentIndex,
 * which keeps the cells, restyles them and scrolls the chosen one into view. The selected index
 * lives in the control and not in the cells, so it outlasts each rebuild.
 */
#include "ui/ScrollableSegmentedControl.h"

#include "platform/core/Clock.h"
#include "platform/core/Services.h"
#include "platform/core/SystemClock.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/NamedColors.h"
#include "ui/ImageOnLeftSegmentCollectionViewCell.h"
#include "ui/ImageOnTopSegmentCollectionViewCell.h"
#include "ui/ImageOnlySegmentCollectionViewCell.h"
#include "ui/TextOnlySegmentCollectionViewCell.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace {
// Re-selecting after a change of style waits for the rebuilt row.
constexpr int kReselectDelayMs = 50;

// Looks the clock up on each call, so a clock put into the services later is used from then on.
// The fallback is created once, on first need, and shared by all controls.
platform::Clock *segmentClock()
{
    if (platform::Clock *c = platform::Services::current().clock)
        return c;
    static platform::SystemClock fallback;
    return &fallback;
}
} // namespace

ScrollableSegmentedControl::ScrollableSegmentedControl(QWidget *parent)
    : QWidget(parent), tint_(platform::NamedColors::color(QStringLiteral("MainColor")))
{
    configure();
}

ScrollableSegmentedControl::~ScrollableSegmentedControl() = default;

void ScrollableSegmentedControl::configure()
{
    setObjectName(QStringLiteral("scrollableSegmentedControl"));
    platform::Accessibility::install();
    collectionView_ = new QScrollArea(this);
    collectionView_->setObjectName(QStringLiteral("collectionView"));
    collectionView_->setFrameShape(QFrame::NoFrame);
    collectionView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    collectionView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row keeps the size reloadData gives it. A resizable row would be fitted to the viewport
    // by the scroll area instead.
    collectionView_->setWidgetResizable(false);
    // The scroller only carries the row of segments: a stop of its own in the Tab order
    // would be a control without a role for a screen reader, and scroll nothing.
    collectionView_->setFocusPolicy(Qt::NoFocus);
    collectionView_->viewport()->setAutoFillBackground(false);
    collectionView_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // Made without a parent because setWidget below hands the row to the scroll area, which then
    // owns it.
    row_ = new QWidget;
    row_->setObjectName(QStringLiteral("segments"));
    row_->setAutoFillBackground(false);
    collectionView_->setWidget(row_);
    collectionView_->setGeometry(rect());
}

QSize ScrollableSegmentedControl::sizeHint() const { return {320, 44}; }

void ScrollableSegmentedControl::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Must come before the two calls below: segmentWidth divides the width of the scroll area, and
    // reloadData takes the cell height from it.
    collectionView_->setGeometry(0, 0, width(), height());
    // As on every layout pass, the row starts again from its first segment.
    collectionView_->horizontalScrollBar()->setValue(0);
    configureSegmentSize();
    refresh();
}

void ScrollableSegmentedControl::setSegmentStyle(ScrollableSegmentedControlSegmentStyle style)
{
    if (segmentStyle_ == style)
        return;
    segmentStyle_ = style;
    const int remembered = selectedSegmentIndex_;
    // The style decides both the class of the cells and, for imageOnLeft, the width formula, so
    // width and cells are both made anew.
    configureSegmentSize();
    refresh();
    if (remembered >= 0) {
        // refresh has already marked the segment without scrolling; this later call brings it to
        // the left edge. It does nothing if the segment is gone or another one has been selected
        // in the meantime.
        segmentClock()->singleShot(kReselectDelayMs, this, [this, remembered] {
            if (remembered < numberOfSegments() && remembered == selectedSegmentIndex_)
                selectItem(remembered, ScrollTo::Left);
        });
    }
}

void ScrollableSegmentedControl::setTintColor(const QColor &c)
{
    tint_ = c;
    // Cells receive their looks only while reloadData builds them, so a new colour needs a
    // rebuild.
    refresh();
}

void ScrollableSegmentedControl::setSegmentContentColor(const std::optional<QColor> &c)
{
    segmentContentColor_ = c;
    refresh();
}

void ScrollableSegmentedControl::setSelectedSegmentContentColor(const std::optional<QColor> &c)
{
    selectedSegmentContentColor_ = c;
    refresh();
}

void ScrollableSegmentedControl::setUnderlineHeight(qreal h)
{
    if (h == underlineHeight_)
        return;
    underlineHeight_ = h;
    refresh();
}

void ScrollableSegmentedControl::setFixedSegmentWidth(bool on)
{
    if (on == fixedSegmentWidth_)
        return;
    fixedSegmentWidth_ = on;
    configureSegmentSize();
    refresh();
}

void ScrollableSegmentedControl::setTitleTextAttributes(const std::optional<QTextCharFormat> &attributes, uint state)
{
    // The map keeps a format for whatever state is handed in, so titleTextAttributes can return
    // it; only the three states read below reach the cells.
    if (attributes)
        titleAttributes_.insert(state, *attributes);
    else
        titleAttributes_.remove(state);
    auto entry = [this](uint s) {
        return titleAttributes_.contains(s) ? std::optional<QTextCharFormat>(titleAttributes_.value(s)) : std::nullopt;
    };
    normalAttributes_ = entry(stateNormal);
    highlightedAttributes_ = entry(stateHighlighted);
    selectedAttributes_ = entry(stateSelected);
    // Each title is rebuilt for all three states, since a format set for one state can also serve
    // as the fallback of another.
    for (SegmentData &s : segmentsData_) {
        rebuildAttributedTitles(s);
        if (s.title)
            updateLongestTextWidth(*s.title);
    }
    configureSegmentSize();
    refresh();
}

std::optional<QTextCharFormat> ScrollableSegmentedControl::titleTextAttributes(uint state) const
{
    if (!titleAttributes_.contains(state))
        return std::nullopt;
    return titleAttributes_.value(state);
}

// The highlighted title falls back to the selected format and then the normal one, the selected
// title to the highlighted and then the normal one. The normal title has no fallback: with only a
// selected format set, it stays empty while the other two use that format. A segment without a
// title ends with all three empty.
void ScrollableSegmentedControl::rebuildAttributedTitles(SegmentData &segment) const
{
    segment.normalAttributedTitle.reset();
    segment.highlightedAttributedTitle.reset();
    segment.selectedAttributedTitle.reset();
    if (!segment.title)
        return;
    auto firstOf = [](std::initializer_list<const std::optional<QTextCharFormat> *> list) {
        for (const auto *a : list)
            if (*a)
                return *a;
        return std::optional<QTextCharFormat>();
    };
    if (normalAttributes_)
        segment.normalAttributedTitle = platform::AttributedString(*segment.title, *normalAttributes_);
    if (auto a = firstOf({&highlightedAttributes_, &selectedAttributes_, &normalAttributes_}))
        segment.highlightedAttributedTitle = platform::AttributedString(*segment.title, *a);
    if (auto a = firstOf({&selectedAttributes_, &highlightedAttributes_, &normalAttributes_}))
        segment.selectedAttributedTitle = platform::AttributedString(*segment.title, *a);
}

// Starts from the default font of the cells and applies the first format that is set, in the order
// normal, highlighted, selected. The later ones do not count towards the width.
qreal ScrollableSegmentedControl::measure(const QString &title) const
{
    QFont font = BaseSegmentCollectionViewCell::segmentDefaultFont();
    for (const auto *a : {&normalAttributes_, &highlightedAttributes_, &selectedAttributes_}) {
        if (*a) {
            font = platform::AttributedString(title, **a).font(font);
            break;
        }
    }
    return QFontMetricsF(font).horizontalAdvance(title);
}

void ScrollableSegmentedControl::updateLongestTextWidth(const QString &title)
{
    // A title 60 wide needs 78: that replaces a stored 70 and leaves a stored 80 alone. The stored
    // width never shrinks.
    const qreal needed = measure(title) + 2 + 16;
    if (longestTextWidth_ < needed) {
        longestTextWidth_ = needed;
        configureSegmentSize();
    }
}

void ScrollableSegmentedControl::insertSegment(const QString &title, int index)
{
    SegmentData s;
    s.title = title;
    rebuildAttributedTitles(s);
    // The index is clamped, so -1 inserts at the front and a value past the end appends. The
    // segment goes in before the widths are worked out, because segmentWidth divides by the number
    // of segments.
    segmentsData_.insert(segmentsData_.begin() + std::clamp(index, 0, numberOfSegments()), std::move(s));
    updateLongestTextWidth(title);
    // Needed even when the title is not the longest, as one more segment changes the share of
    // each.
    configureSegmentSize();
    refresh();
}

void ScrollableSegmentedControl::insertSegment(const QImage &image, int index)
{
    SegmentData s;
    s.image = image;
    segmentsData_.insert(segmentsData_.begin() + std::clamp(index, 0, numberOfSegments()), std::move(s));
    configureSegmentSize();
    refresh();
}

void ScrollableSegmentedControl::insertSegment(const std::optional<QString> &title, const QImage &image, int index)
{
    SegmentData s;
    s.title = title;
    s.image = image;
    segmentsData_.insert(segmentsData_.begin() + std::clamp(index, 0, numberOfSegments()), std::move(s));
    if (title)
        updateLongestTextWidth(*title);
    configureSegmentSize();
    refresh();
}

void ScrollableSegmentedControl::removeSegment(int index)
{
    if (index < 0 || index >= numberOfSegments())
        return; // nothing there to remove
    // Erased first, so that setSelectedSegmentIndex clamps against the new count. Removing the
    // selected segment 2 selects segment 1; removing the selected segment 0 leaves no selection.
    segmentsData_.erase(segmentsData_.begin() + index);
    if (index == selectedSegmentIndex_)
        setSelectedSegmentIndex(index - 1);
    else if (selectedSegmentIndex_ >= numberOfSegments())
        setSelectedSegmentIndex(-1);
    configureSegmentSize();
    refresh();
}

std::optional<QString> ScrollableSegmentedControl::titleForSegment(int index) const
{
    // segmentData needs at least one segment, since its clamp would otherwise get an upper bound
    // of -1. With segments present, an index out of range gives the title of the nearest one.
    if (segmentsData_.empty())
        return std::nullopt;
    return segmentData(index).title;
}

const SegmentData &ScrollableSegmentedControl::segmentData(int index) const
{
    return segmentsData_[size_t(std::clamp(index, 0, numberOfSegments() - 1))];
}

qreal ScrollableSegmentedControl::segmentWidth() const
{
    // This style takes its width from the text and the image alone and does not stretch to fill
    // the control.
    if (segmentStyle_ == ScrollableSegmentedControlSegmentStyle::imageOnLeft)
        return longestTextWidth_ + ImageOnLeftSegmentCollectionViewCell::imageSide + 28;
    const int n = numberOfSegments();
    // With no segments there is no item to size (and nothing to divide the width by).
    if (n == 0)
        return 0;
    const qreal available = collectionView_->width();
    // In a control 320 wide, 4 segments with a longest text width of 60 need 240 and get 80 each.
    // With 100 they need 400, so they keep 100 and the row scrolls.
    return longestTextWidth_ * n < available ? available / n : longestTextWidth_;
}

// The 0 stands for no common width; reloadData then asks each cell for its own size hint.
void ScrollableSegmentedControl::configureSegmentSize() { itemWidth_ = fixedSegmentWidth_ ? segmentWidth() : 0; }

// The cell comes back without a parent, and the caller has to give it one. The return after the
// switch covers a value outside the four styles.
BaseSegmentCollectionViewCell *ScrollableSegmentedControl::makeCell() const
{
    switch (segmentStyle_) {
    case ScrollableSegmentedControlSegmentStyle::textOnly:
        return new TextOnlySegmentCollectionViewCell;
    case ScrollableSegmentedControlSegmentStyle::imageOnly:
        return new ImageOnlySegmentCollectionViewCell;
    case ScrollableSegmentedControlSegmentStyle::imageOnTop:
        return new ImageOnTopSegmentCollectionViewCell;
    case ScrollableSegmentedControlSegmentStyle::imageOnLeft:
        return new ImageOnLeftSegmentCollectionViewCell;
    }
    return new TextOnlySegmentCollectionViewCell;
}

// Lays the cells out from left to right, with x as the running edge. It does not mark the
// selection or emit a signal; refresh takes care of the selection afterwards.
void ScrollableSegmentedControl::reloadData()
{
    for (const auto &c : std::as_const(cells_))
        delete c.data();
    cells_.clear();
    const int h = std::max(1, collectionView_->height());
    qreal x = 0;
    for (int i = 0; i < numberOfSegments(); ++i) {
        const SegmentData &s = segmentsData_[size_t(i)];
        BaseSegmentCollectionViewCell *cell = makeCell();
        cell->setParent(row_);
        if (s.title)
            cell->setTitle(*s.title);
        if (!s.image.isNull())
            cell->setImage(s.image);
        cell->setUnderlineHeight(underlineHeight_);
        cell->setShowUnderline(underlineSelected_);
        cell->setUnderlineUnselectedColor(underlineUnselectedColor_);
        cell->setTintColor(tint_);
        cell->setContentColor(segmentContentColor_);
        cell->setSelectedContentColor(selectedSegmentContentColor_);
        cell->setAttributedTitles(s.normalAttributedTitle, s.highlightedAttributedTitle, s.selectedAttributedTitle);
        const qreal w = fixedSegmentWidth_ ? itemWidth_ : std::max(1, cell->sizeHint().width());
        // x adds up in fractions, so rounding does not build up, and the aligned rectangle rounds
        // outwards, so no gap opens. Three cells in 320 are 106.67 wide: the first covers 0 to
        // 107, the second 106 to 214.
        cell->setGeometry(QRectF(x, 0, w, h).toAlignedRect());
        x += w;
        // The captured index stays right because each insertion and removal ends in a rebuild,
        // which connects new cells with new indexes.
        connect(cell, &BaseSegmentCollectionViewCell::tapped, this, [this, i] { setSelectedSegmentIndex(i); });
        platform::Accessibility::setRole(cell, QAccessible::PageTab);
        if (s.title)
            cell->setAccessibleName(*s.title);
        // Sends the key presses of the cell to eventFilter, which finds the segment by comparing
        // pointers.
        cell->installEventFilter(this);
        // A child added to a parent that is already visible stays hidden until it is shown.
        cell->show();
        cells_.append(cell);
    }
    row_->resize(int(std::ceil(x)), h);
    // New cells have not been given their focus policy yet.
    rove();
}

void ScrollableSegmentedControl::rove()
{
    // Without a selection, -1 becomes 0 and the first cell takes the Tab stop.
    const int stop = std::max(selectedSegmentIndex_, 0);
    for (int i = 0; i < cells_.size(); ++i)
        if (cells_[i])
            cells_[i]->setFocusPolicy(i == stop ? Qt::TabFocus : Qt::NoFocus);
}

bool ScrollableSegmentedControl::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    int at = -1;
    for (int i = 0; i < cells_.size(); ++i)
        if (cells_[i] == watched)
            at = i;
    // Keys pressed with a modifier are left to the normal handling, so shortcuts still work.
    if (at < 0 || key->modifiers() != Qt::NoModifier)
        return QWidget::eventFilter(watched, event);
    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // Left steps back in a left-to-right layout and forward in a right-to-left one; Right does
        // the opposite.
        const int step = (key->key() == Qt::Key_Left) == (layoutDirection() == Qt::LeftToRight) ? -1 : 1;
        const int next = at + step;
        if (next >= 0 && next < numberOfSegments()) {
            setSelectedSegmentIndex(next);
            // Looked up only after the selection has changed, since a slot on valueChanged may
            // have rebuilt the row.
            if (BaseSegmentCollectionViewCell *cell = cellForSegment(next))
                cell->setFocus(Qt::TabFocusReason);
        }
        // The arrow is consumed at either end too, where nothing moves: the selection does not
        // wrap round.
        return true;
    }
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A key held down chooses once; its repeats are consumed without effect.
        if (!key->isAutoRepeat())
            setSelectedSegmentIndex(at);
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

// Rebuilds the row and marks the stored selection on the new cells. It asks for no scrolling and
// emits no valueChanged, as the index itself has not changed.
void ScrollableSegmentedControl::refresh()
{
    reloadData();
    if (selectedSegmentIndex_ >= 0)
        selectItem(selectedSegmentIndex_, ScrollTo::None);
}

BaseSegmentCollectionViewCell *ScrollableSegmentedControl::cellForSegment(int index) const
{
    return index >= 0 && index < cells_.size() ? cells_[index].data() : nullptr;
}

int ScrollableSegmentedControl::contentOffset() const { return collectionView_->horizontalScrollBar()->value(); }

// Only passes the selection on to the cells and scrolls; the stored index and the signal belong to
// setSelectedSegmentIndex. An index of -1 matches no cell and so clears them all.
void ScrollableSegmentedControl::selectItem(int index, ScrollTo scroll)
{
    for (int i = 0; i < cells_.size(); ++i)
        if (cells_[i])
            cells_[i]->setSelected(i == index);
    rove();
    BaseSegmentCollectionViewCell *cell = cellForSegment(index);
    if (!cell || scroll == ScrollTo::None)
        return;
    QScrollBar *bar = collectionView_->horizontalScrollBar();
    if (scroll == ScrollTo::Left)
        bar->setValue(cell->x());
    else
        bar->setValue(cell->geometry().right() + 1 - collectionView_->viewport()->width());
}

// Scrolls no further than needed. At offset 0 in a viewport of 320, a cell from 240 to 320 moves
// nothing, while one from 320 to 400 is lined up with the right edge at offset 80.
void ScrollableSegmentedControl::scrollToShow(int index)
{
    BaseSegmentCollectionViewCell *cell = cellForSegment(index);
    ScrollTo scroll = ScrollTo::None;
    if (cell) {
        const int offset = contentOffset();
        if (cell->x() < offset)
            scroll = ScrollTo::Left;
        else if (cell->geometry().right() + 1 > offset + collectionView_->viewport()->width())
            scroll = ScrollTo::Right;
    }
    selectItem(index, scroll);
}

void ScrollableSegmentedControl::setSelectedSegmentIndex(int index)
{
    const int old = selectedSegmentIndex_;
    index = std::max(index, -1);
    // With 3 segments 7 becomes 2. With none the upper bound is -1, so whatever was asked for ends
    // as no selection.
    index = std::min(index, numberOfSegments() - 1);
    selectedSegmentIndex_ = index;
    if (index >= 0)
        scrollToShow(index);
    else
        selectItem(-1, ScrollTo::None);
    // Emitted last, so a slot finds the new index stored and the cells already marked. Choosing
    // the same segment again may scroll it into view but emits nothing.
    if (index != old)
        emit valueChanged();
}
