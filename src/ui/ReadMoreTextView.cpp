#include "ui/ReadMoreTextView.h"


#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/ui/AttributedTextLayout.h"
#include "platform/ui/Fonts.h"
#include "site/Bundle.h"
#include "ui/ReadMoreToggle.h"

using platform::AttributedString;
using platform::AttributedTextLayout;

ReadMoreTextView::ReadMoreTextView(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMouseTracking(true);
    toggle_ = new ReadMoreToggle(this);
    connect(toggle_, &ReadMoreToggle::activated, this, &ReadMoreTextView::toggleActivated);
    setupDefaults();
}

ReadMoreTextView::~ReadMoreTextView() = default;

void ReadMoreTextView::setupDefaults()
{
    AttributedString more(QStringLiteral("... "));
    QTextCharFormat grey;
    grey.setForeground(QColor(Qt::lightGray));
    grey.setFont(textFont(), QTextCharFormat::FontPropertiesAll);
    more.append(Bundle::localized(QStringLiteral("ReadMoreTextView.readMore")), grey);
    attributedReadMoreText_ = more;
    readMoreTextPadding_ = {};
    readLessTextPadding_ = {};
    setNeedsLayout();
}

QFont ReadMoreTextView::textFont() const
{
    return font_ ? *font_ : platform::Fonts::systemFont(14);
}

void ReadMoreTextView::setTextFont(const QFont &font)
{
    font_ = font;
    setNeedsLayout();
}

void ReadMoreTextView::setTextColor(const QColor &color)
{
    textColor_ = color;
    update();
}

void ReadMoreTextView::setTextContainerInset(const QMarginsF &inset)
{
    textContainerInset_ = inset;
    updateGeometry();
    setNeedsLayout();
}

void ReadMoreTextView::setLineFragmentPadding(qreal padding)
{
    lineFragmentPadding_ = padding;
    setNeedsLayout();
}

AttributedString ReadMoreTextView::makeAttributedText(const QString &text) const
{
    QTextCharFormat f;
    f.setFont(textFont(), QTextCharFormat::FontPropertiesAll);
    f.setForeground(textColor());
    return AttributedString(text, f);
}

void ReadMoreTextView::setMaximumNumberOfLines(int lines)
{
    maximumNumberOfLines_ = lines;
    originalMaximumNumberOfLines_ = lines;
    setNeedsLayout();
}

void ReadMoreTextView::setAttributedReadMoreText(const std::optional<AttributedString> &toggle)
{
    attributedReadMoreText_ = toggle;
    setNeedsLayout();
}

void ReadMoreTextView::setAttributedReadLessText(const std::optional<AttributedString> &toggle)
{
    attributedReadLessText_ = toggle;
    setNeedsLayout();
}

QString ReadMoreTextView::readMoreText() const
{
    return attributedReadMoreText_ ? attributedReadMoreText_->string() : QString();
}

void ReadMoreTextView::setReadMoreText(const QString &text)
{
    setAttributedReadMoreText(text.isEmpty() ? std::nullopt : std::optional(makeAttributedText(text)));
}

QString ReadMoreTextView::readLessText() const
{
    return attributedReadLessText_ ? attributedReadLessText_->string() : QString();
}

void ReadMoreTextView::setReadLessText(const QString &text)
{
    setAttributedReadLessText(text.isEmpty() ? std::nullopt : std::optional(makeAttributedText(text)));
}

void ReadMoreTextView::setShouldTrim(bool trim)
{
    if (trim == shouldTrim_)
        return;
    shouldTrim_ = trim;
    if (trim) {
        setMaximumNumberOfLines(originalMaximumNumberOfLines_);
    } else {
        const int remembered = maximumNumberOfLines_;
        setMaximumNumberOfLines(0);
        originalMaximumNumberOfLines_ = remembered;
    }
    cachedIntrinsicContentHeight_.reset();
    setNeedsLayout();
}

void ReadMoreTextView::setText(const QString &text)
{
    storage_ = makeAttributedText(text);
    originalAttributedText_ = makeAttributedText(storage_.string());
    textChanged();
}

void ReadMoreTextView::setAttributedText(const AttributedString &text)
{
    storage_ = text;
    originalAttributedText_ = storage_;
    textChanged();
}

void ReadMoreTextView::textChanged()
{
    updateGeometry();
    update();
}

void ReadMoreTextView::setNeedsUpdateTrim()
{
    needsUpdateTrim_ = true;
    setNeedsLayout();
}

void ReadMoreTextView::setNeedsLayout()
{
    update();
    if (layoutPending_)
        return;
    layoutPending_ = true;
    QTimer::singleShot(0, this, &ReadMoreTextView::layoutIfNeeded);
}

void ReadMoreTextView::layoutIfNeeded()
{
    if (!layoutPending_)
        return;
    layoutPending_ = false;
    layoutSubviews();
}

void ReadMoreTextView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutPending_ = false;
    layoutSubviews();
}

void ReadMoreTextView::layoutSubviews()
{
    // A cut made for another width is wrong for this one (a view cut before its holder
    // gave it its width): start again from the whole text.
    if (width() != laidOutWidth_ && originalAttributedText_) {
        needsUpdateTrim_ = true;
        // A holder that measured the old cut hears of the new one even when its height
        // happens to match.
        if (cachedIntrinsicContentHeight_)
            remeasure_ = true;
    }
    laidOutWidth_ = width();
    if (needsUpdateTrim_) {
        setAttributedText(originalAttributedText_.value_or(AttributedString()));
        needsUpdateTrim_ = false;
    }
    if (shouldTrim_ && attributedReadMoreText_)
        applyTrim();
    else
        removeTrim();
    // The pass itself may have asked for another one (through the setters); it is done.
    layoutPending_ = false;
    placeToggle();
}

QList<QRectF> ReadMoreTextView::shownToggleLines() const
{
    return toggleLines(shouldTrim_ ? attributedReadMoreText_ : attributedReadLessText_, true);
}

void ReadMoreTextView::placeToggle()
{
    const auto &toggle = shouldTrim_ ? attributedReadMoreText_ : attributedReadLessText_;
    const QList<QRectF> words = toggleLines(toggle, true);
    toggle_->place(words, words.isEmpty() ? QString() : toggle->string());
}

void ReadMoreTextView::toggleActivated()
{
    setShouldTrim(!shouldTrim_);
}

qreal ReadMoreTextView::containerWidth(int viewWidth) const
{
    return std::max<qreal>(1, viewWidth - textContainerInset_.left() - textContainerInset_.right());
}

qreal ReadMoreTextView::containerWidth() const { return containerWidth(width()); }

std::unique_ptr<AttributedTextLayout> ReadMoreTextView::layoutOf(const AttributedString &text, int maximumLines,
                                                                 qreal width) const
{
    return std::make_unique<AttributedTextLayout>(text, textFont(), width, maximumLines, lineFragmentPadding_);
}

void ReadMoreTextView::applyTrim()
{
    if (attributedReadMoreText_ && storage_.endsWith(attributedReadMoreText_->string()))
        return;
    setShouldTrim(true);
    containerMaximumNumberOfLines_ = maximumNumberOfLines_;
    if (attributedReadMoreText_) {
        const auto range = rangeToReplaceWithReadMoreText();
        if (!range) {
            // The whole text fits now, where an earlier width needed a cut.
            if (remeasure_) {
                updateGeometry();
                notifySizeChangeIfNeeded();
            }
            return;
        }
        // The toggle has to land on the last visible line: when the cut text and the toggle
        // wrap past the limit (a wide toggle, a word pushed down), cut earlier.
        const AttributedString full = storage_;
        // Only between whole characters: an emoji, a flag or a letter with its accents is
        // several code units, and a cut inside one draws something else.
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, full.string());
        const auto earlier = [&graphemes](int at) {
            graphemes.setPosition(at);
            return graphemes.isAtBoundary() ? at : int(graphemes.toPreviousBoundary());
        };
        for (int start = earlier(range->first); start > 0; start = earlier(start - 1)) {
            storage_ = full;
            storage_.replace(start, storage_.length() - start, *attributedReadMoreText_);
            const auto shown = layoutOf(storage_, containerMaximumNumberOfLines_, containerWidth());
            if (shown->visibleLength() >= storage_.length())
                break;
        }
    }
    updateGeometry();
    update();
    notifySizeChangeIfNeeded();
}

void ReadMoreTextView::removeTrim()
{
    if (attributedReadLessText_ && storage_.endsWith(attributedReadLessText_->string()))
        return;
    setShouldTrim(false);
    containerMaximumNumberOfLines_ = 0;
    if (originalAttributedText_) {
        AttributedString full = *originalAttributedText_;
        setAttributedText(*originalAttributedText_);
        const int n = storage_.length();
        if (attributedReadLessText_)
            full.append(*attributedReadLessText_);
        storage_.replace(0, n, full);
    }
    updateGeometry();
    update();
    notifySizeChangeIfNeeded();
}

// The cut is computed on the full text, whatever the view shows now, so that the cut and
// the toggle's place are the same in every state.
std::optional<std::pair<int, int>> ReadMoreTextView::rangeToReplaceWithReadMoreText() const
{
    const AttributedString full = originalAttributedText_.value_or(AttributedString());
    const auto layout = layoutOf(full, maximumNumberOfLines_, containerWidth());
    if (layout->visibleLength() >= full.length())
        return std::nullopt;
    const int start = trimStartIndex(*layout);
    if (start <= 0)
        return std::nullopt;
    return std::pair(start, storage_.length() - start);
}

int ReadMoreTextView::trimStartIndex(const AttributedTextLayout &layout) const
{
    const qreal toggleWidth = toggleBoundingRect(*attributedReadMoreText_).width();
    const int last = layout.visibleLength() - 1;
    const qreal lineY = layout.boundingRect(last, 1).top();
    // The toggle goes at the end of the last line: its right end, or its left in a
    // right-to-left paragraph.
    const qreal x = layout.isRightToLeft() ? std::ceil(toggleWidth) : containerWidth() - std::ceil(toggleWidth);
    return layout.characterIndexNearest(QPointF(x, lineY)) - 1;
}

QRectF ReadMoreTextView::toggleBoundingRect(const AttributedString &toggle) const
{
    return layoutOf(toggle, 0, containerWidth())->boundingRect(0, toggle.length());
}

void ReadMoreTextView::followHeight(QWidget *holder, QObject *context, std::function<void(bool opened)> changed)
{
    const auto told = [holder = QPointer<QWidget>(holder), alive = QPointer<QObject>(context),
                       changed = std::move(changed)](ReadMoreTextView *view) {
        for (QWidget *w = view->parentWidget(); w && holder; w = w->parentWidget()) {
            if (w->layout())
                w->layout()->invalidate();
            if (w == holder)
                break;
        }
        if (alive && changed)
            changed(!view->shouldTrim());
    };
    setOnSizeChange(told);
    QMetaObject::invokeMethod(
        this,
        [this, holder = QPointer<QWidget>(holder), told] {
            if (holder && isVisibleTo(holder))
                told(this);
        },
        Qt::QueuedConnection);
}

int ReadMoreTextView::intrinsicHeight() const { return heightForWidth(width()); }

int ReadMoreTextView::heightForWidth(int width) const
{
    const auto layout = layoutOf(storage_, containerMaximumNumberOfLines_, containerWidth(width));
    return int(std::ceil(layout->height() + textContainerInset_.top() + textContainerInset_.bottom()));
}

QSize ReadMoreTextView::sizeHint() const { return {width(), intrinsicHeight()}; }

QSize ReadMoreTextView::minimumSizeHint() const { return {0, intrinsicHeight()}; }

void ReadMoreTextView::notifySizeChangeIfNeeded()
{
    const int height = intrinsicHeight();
    if (!remeasure_ && cachedIntrinsicContentHeight_ && *cachedIntrinsicContentHeight_ == height)
        return;
    remeasure_ = false;
    cachedIntrinsicContentHeight_ = height;
    if (onSizeChange_)
        onSizeChange_(this);
}

int ReadMoreTextView::visibleLineCount() const
{
    return layoutOf(storage_, containerMaximumNumberOfLines_, containerWidth())->lineCount();
}

QList<QRectF> ReadMoreTextView::toggleLines(const std::optional<AttributedString> &toggle, bool shown) const
{
    if (!shown || !toggle || !storage_.endsWith(toggle->string()))
        return {};
    const int start = storage_.length() - toggle->length();
    QList<QRectF> lines = layoutOf(storage_, containerMaximumNumberOfLines_, containerWidth())->lineRects(start, toggle->length());
    for (QRectF &line : lines)
        line.translate(textContainerInset_.left(), textContainerInset_.top());
    return lines;
}

namespace {
QRectF readMoreTextViewUnited(const QList<QRectF> &lines)
{
    QRectF out;
    for (const QRectF &line : lines)
        out = out.isNull() ? line : out.united(line);
    return out;
}
} // namespace

QRectF ReadMoreTextView::readMoreToggleRect() const
{
    return readMoreTextViewUnited(toggleLines(attributedReadMoreText_, shouldTrim_));
}

QRectF ReadMoreTextView::readLessToggleRect() const
{
    return readMoreTextViewUnited(toggleLines(attributedReadLessText_, !shouldTrim_));
}

// Answers false for the read-more toggle, true for the read-less one.
std::optional<bool> ReadMoreTextView::toggleHit(const QPointF &point) const
{
    // The read-more toggle exists when a trim put it at the end of the shown text.
    if (shouldTrim_ && attributedReadMoreText_ && storage_.endsWith(attributedReadMoreText_->string())
        && rangeToReplaceWithReadMoreText()) {
        const int start = storage_.length() - attributedReadMoreText_->length();
        if (isPointInCharacterRange(point, start, attributedReadMoreText_->length() + 1, readMoreTextPadding_))
            return false;
    }
    if (!attributedReadLessText_)
        return std::nullopt;
    const int start = originalAttributedText_ ? originalAttributedText_->length() : 0;
    if (isPointInCharacterRange(point, start, attributedReadLessText_->length() + 1, readLessTextPadding_))
        return true;
    return std::nullopt;
}

// The tested range is one character longer than the toggle, which would reach past the end
// of the text: it stops at the end.
bool ReadMoreTextView::isPointInCharacterRange(const QPointF &point, int start, int length,
                                               const QMarginsF &padding) const
{
    const int end = std::min(start + length, storage_.length());
    if (start < 0 || start >= end)
        return false;
    const auto layout = layoutOf(storage_, containerMaximumNumberOfLines_, containerWidth());
    const qreal dx = padding.left() + padding.right();
    const qreal dy = padding.top() + padding.bottom();
    // Line by line: a range that wraps holds its words on each line, not what lies between.
    const QList<QRectF> lines = layout->lineRects(start, end - start);
    return std::any_of(lines.cbegin(), lines.cend(), [&](const QRectF &line) {
        return line.translated(textContainerInset_.left(), textContainerInset_.top())
            .adjusted(-dx, -dy, dx, dy)
            .contains(point);
    });
}

std::optional<int> ReadMoreTextView::characterIndexAtPoint(const QPointF &point) const
{
    const auto layout = layoutOf(storage_, containerMaximumNumberOfLines_, containerWidth());
    return layout->characterIndexAt(point - QPointF(textContainerInset_.left(), textContainerInset_.top()));
}

QString ReadMoreTextView::linkAt(const QPointF &point) const
{
    const auto c = characterIndexAtPoint(point);
    if (!c)
        return {};
    const QTextCharFormat f = storage_.formatAt(*c);
    return f.isAnchor() ? f.anchorHref() : QString();
}

void ReadMoreTextView::paintEvent(QPaintEvent *)
{
    // A view given its width without a resize of its own (inside a holder laid out while
    // hidden) is cut for that width before it shows.
    if (width() != laidOutWidth_)
        layoutSubviews();
    QPainter p(this);
    p.setPen(textColor());
    layoutOf(storage_, containerMaximumNumberOfLines_, containerWidth())
        ->draw(&p, QPointF(textContainerInset_.left(), textContainerInset_.top()));
}

// Plain text lets the press go on to the widgets behind; a blank area, a link or a toggle
// keeps it.
void ReadMoreTextView::mousePressEvent(QMouseEvent *event)
{
    pressedLink_.clear();
    pressTaken_ = false;
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPointF at = event->position();
    const auto c = characterIndexAtPoint(at);
    if (c) {
        pressedLink_ = linkAt(at);
        if (pressedLink_.isEmpty() && !toggleHit(at)) {
            event->ignore();
            return;
        }
    }
    pressTaken_ = true;
    event->accept();
}

void ReadMoreTextView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    setCursor(toggleHit(at) || !linkAt(at).isEmpty() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    event->ignore();
}

void ReadMoreTextView::mouseReleaseEvent(QMouseEvent *event)
{
    // The release of a press the view let through goes the same way.
    if (event->button() != Qt::LeftButton || !std::exchange(pressTaken_, false)) {
        event->ignore();
        return;
    }
    const QPointF at = event->position();
    const QString pressed = std::exchange(pressedLink_, {});
    if (!pressed.isEmpty()) {
        if (linkAt(at) == pressed)
            emit linkActivated(pressed);
        return;
    }
    const auto hit = toggleHit(at);
    setShouldTrim(hit ? *hit : shouldTrim_);
}
