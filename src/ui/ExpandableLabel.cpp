#include "ui/ExpandableLabel.h"
#include "ui/ReadMoreToggle.h"

#include <QFontMetricsF>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <cmath>

#include "platform/ui/AttributedTextLayout.h"
#include "platform/ui/Fonts.h"
#include "ui/ExpandableLabelDelegate.h"

using platform::AttributedString;
using platform::AttributedTextLayout;

namespace {

qreal sizeOf(const QFont &font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
}

AttributedString withFontIfMissing(const AttributedString &s, const QFont &font)
{
    if (s.hasFontAt(0))
        return s;
    AttributedString out = s;
    QTextCharFormat f;
    f.setFont(font, QTextCharFormat::FontPropertiesAll);
    out.mergeFormat(0, out.length(), f);
    return out;
}

AttributedString withLineStyle(const AttributedString &s, const QFont &font)
{
    AttributedString out = s;
    QTextCharFormat f;
    f.setProperty(AttributedString::ParagraphAlignment, int(Qt::AlignLeft));
    f.setProperty(AttributedString::LineHeight, QFontMetricsF(font).lineSpacing());
    f.setProperty(AttributedString::BaselineOffset, 0.08 * sizeOf(font));
    out.mergeFormat(0, out.length(), f);
    return out;
}

AttributedString highlightedCopy(const AttributedString &s)
{
    const QTextCharFormat first = s.formatAt(0);
    QColor c = first.hasProperty(QTextFormat::ForegroundBrush) ? first.foreground().color() : QColor(Qt::black);
    c.setAlphaF(0.5f);
    AttributedString out = s;
    QTextCharFormat f;
    f.setForeground(c);
    out.mergeFormat(0, out.length(), f);
    return out;
}

// The words of a text as the platform's word enumeration finds them: letters and digits,
// not the blanks and punctuation between them.
QList<std::pair<int, int>> wordsOf(const QString &text)
{
    QList<std::pair<int, int>> words;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    int start = -1;
    for (qsizetype at = finder.toNextBoundary(); at >= 0; at = finder.toNextBoundary()) {
        const auto reasons = finder.boundaryReasons();
        if (start >= 0 && (reasons & QTextBoundaryFinder::EndOfItem)) {
            words.append({start, int(at)});
            start = -1;
        }
        if (reasons & QTextBoundaryFinder::StartOfItem)
            start = int(at);
    }
    // The finder starts at 0 without reporting it.
    if (!text.isEmpty()) {
        QTextBoundaryFinder first(QTextBoundaryFinder::Word, text);
        first.setPosition(0);
        if (first.boundaryReasons() & QTextBoundaryFinder::StartOfItem) {
            const qsizetype end = first.toNextBoundary();
            if (end > 0 && (words.isEmpty() || words.first().first != 0))
                words.prepend({0, int(end)});
        }
    }
    return words;
}

// The UTF-16 positions between composed characters, the text's start and end included.
QList<int> graphemeBoundaries(const QString &text)
{
    QList<int> out{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        out.append(int(at));
    return out;
}

} // namespace

ExpandableLabel::ExpandableLabel(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    toggle_ = new ReadMoreToggle(this);
    connect(toggle_, &ReadMoreToggle::activated, this, &ExpandableLabel::toggleActivated);
    commonInit();
}

ExpandableLabel::~ExpandableLabel() = default;

void ExpandableLabel::commonInit()
{
    collapsedNumberOfLines_ = numberOfLines_;
    expandedAttributedLink_.reset();
    QTextCharFormat bold;
    bold.setFont(platform::Fonts::boldSystemFont(sizeOf(labelFont())), QTextCharFormat::FontPropertiesAll);
    setCollapsedAttributedLink(AttributedString(QStringLiteral("More"), bold));
    setEllipsis(AttributedString(QStringLiteral("...")));
}

ExpandableLabelDelegate *ExpandableLabel::delegate() const
{
    return delegateIsObject_ && !delegateObject_ ? nullptr : delegate_;
}

void ExpandableLabel::setDelegate(ExpandableLabelDelegate *delegate)
{
    delegate_ = delegate;
    delegateObject_ = dynamic_cast<QObject *>(delegate);
    delegateIsObject_ = delegateObject_ != nullptr;
}

void ExpandableLabel::setCollapsed(bool collapsed)
{
    collapsed_ = collapsed;
    applyCollapsedState();
}

void ExpandableLabel::setShouldExpand(bool on)
{
    shouldExpand_ = on;
    placeToggle();
}

void ExpandableLabel::setShouldCollapse(bool on)
{
    shouldCollapse_ = on;
    placeToggle();
}

void ExpandableLabel::setCollapsedAttributedLink(const AttributedString &link)
{
    if (link.isEmpty())
        return;
    collapsedAttributedLink_ = withFontIfMissing(link, labelFont());
}

void ExpandableLabel::setEllipsis(const std::optional<AttributedString> &ellipsis)
{
    ellipsis_ = ellipsis ? std::optional(withFontIfMissing(*ellipsis, labelFont())) : std::nullopt;
}

void ExpandableLabel::setLessLinkWith(const QString &lessLink, const QTextCharFormat &attributes,
                                      std::optional<Qt::Alignment> position)
{
    QTextCharFormat f = attributes;
    if (position) {
        expandedLinkPosition_ = position;
        f.setProperty(AttributedString::ParagraphAlignment, int(*position));
    }
    expandedAttributedLink_ = AttributedString(lessLink, f);
}

void ExpandableLabel::setNumberOfLines(int lines)
{
    numberOfLines_ = lines;
    collapsedNumberOfLines_ = numberOfLines_;
    updateGeometry();
    update();
}

void ExpandableLabel::setTextAlignment(Qt::Alignment alignment)
{
    textAlignment_ = alignment;
    update();
}

QString ExpandableLabel::text() const
{
    return shown_ ? shown_->string() : QString();
}

void ExpandableLabel::setText(const QString &text)
{
    setAttributedText(text.isNull() ? std::nullopt : std::optional(AttributedString(text)));
}

void ExpandableLabel::setAttributedText(const std::optional<AttributedString> &text)
{
    std::optional<AttributedString> t;
    if (text)
        t = withLineStyle(withFontIfMissing(*text, labelFont()), labelFont());
    if (!t || t->isEmpty()) {
        expandedText_.reset();
        collapsedText_.reset();
        collapsedLinkTextRange_.reset();
        expandedLinkTextRange_.reset();
        shown_.reset();
    } else {
        const AttributedString link =
            linkHighlighted_ ? highlightedCopy(collapsedAttributedLink_) : collapsedAttributedLink_;
        collapsedText_ = getCollapsedText(t, link);
        std::optional<AttributedString> less = expandedAttributedLink_;
        if (less && linkHighlighted_)
            less = highlightedCopy(*less);
        expandedText_ = getExpandedText(t, less);
        shown_ = collapsed_ ? collapsedText_ : expandedText_;
    }
    updateGeometry();
    update();
    placeToggle();
}

void ExpandableLabel::applyCollapsedState()
{
    shown_ = collapsed_ ? collapsedText_ : expandedText_;
    numberOfLines_ = collapsed_ ? collapsedNumberOfLines_ : 0;
    updateGeometry();
    update();
    placeToggle();
    // Widget layouts are not animated: the holder takes its new geometry at once.
    if (animationView_) {
        animationView_->updateGeometry();
        if (QLayout *l = animationView_->layout())
            l->activate();
    }
}

QList<std::pair<int, int>> ExpandableLabel::linesOf(const AttributedString &text) const
{
    const AttributedTextLayout layout(text, labelFont(), width());
    QList<std::pair<int, int>> out;
    for (const auto &line : layout.lines())
        out.append({line.start, line.length});
    return out;
}

bool ExpandableLabel::fitsOnOneLine(const AttributedString &candidate) const
{
    return AttributedTextLayout(candidate, labelFont(), width()).lineCount() <= 1;
}

AttributedString ExpandableLabel::tailWith(const AttributedString &link) const
{
    AttributedString tail;
    if (ellipsis_) {
        tail.append(*ellipsis_);
        QTextCharFormat f;
        f.setFont(labelFont(), QTextCharFormat::FontPropertiesAll);
        tail.append(QStringLiteral(" "), f);
    }
    tail.append(link);
    return tail;
}

std::optional<AttributedString> ExpandableLabel::getCollapsedText(const std::optional<AttributedString> &text,
                                                                  const AttributedString &link)
{
    if (!text)
        return std::nullopt;
    const auto lines = linesOf(*text);
    if (collapsedNumberOfLines_ < 1 || collapsedNumberOfLines_ >= lines.size()) {
        collapsedLinkTextRange_.reset();
        return text;
    }
    const int last = collapsedNumberOfLines_ - 1;
    int k = last;
    AttributedString lineText;
    bool placed = true;
    if (textReplacementType_ == TextReplacementType::word) {
        k = findLineWithWords(*text, lines, last);
        const AttributedString line = text->mid(lines[k].first, lines[k].second);
        const auto replaced = textReplaceWordWithLink(line, link);
        placed = replaced.has_value();
        lineText = replaced.value_or(line);
    } else {
        lineText = textReplaceWithLink(text->mid(lines[last].first, lines[last].second), link);
    }
    AttributedString result = text->mid(0, lines[k].first);
    result.append(lineText);
    if (placed)
        collapsedLinkTextRange_ = Range(result.length() - link.length(), link.length());
    else
        collapsedLinkTextRange_.reset();
    return result;
}

int ExpandableLabel::findLineWithWords(const AttributedString &text, const QList<std::pair<int, int>> &lines,
                                       int last) const
{
    int i = last;
    while (i > 0 && wordsOf(text.string().mid(lines[i].first, lines[i].second)).size() < 2)
        --i;
    return i;
}

std::optional<AttributedString> ExpandableLabel::textReplaceWordWithLink(const AttributedString &line,
                                                                         const AttributedString &link) const
{
    const auto words = wordsOf(line.string());
    for (auto w = words.crbegin(); w != words.crend(); ++w) {
        AttributedString candidate = line.mid(0, w->first);
        candidate.append(tailWith(link));
        if (fitsOnOneLine(candidate))
            return candidate;
    }
    return std::nullopt;
}

// Cuts by composed characters, as many as the tail has; the tail's glyphs can be wider
// than those it replaces (a bold link), so the cut moves back until the line holds it.
AttributedString ExpandableLabel::textReplaceWithLink(const AttributedString &line, const AttributedString &link) const
{
    AttributedString s = line;
    const int newline = int(s.string().indexOf(u'\n'));
    if (newline >= 0)
        s.replace(newline, 1, AttributedString());
    const AttributedString tail = tailWith(link);
    const QList<int> bounds = graphemeBoundaries(s.string());
    const int lineLength = int(bounds.size()) - 1;
    const int tailLength = int(graphemeBoundaries(tail.string()).size()) - 1;
    int keep = lineLength - tailLength < 0 ? lineLength : lineLength - tailLength;
    AttributedString result;
    for (;; --keep) {
        result = s.mid(0, bounds[keep]);
        result.append(tail);
        if (keep == 0 || fitsOnOneLine(result))
            break;
    }
    return result;
}

bool ExpandableLabel::textWillBeTruncated(const AttributedString &text) const
{
    return collapsedNumberOfLines_ > 0 && linesOf(text).size() > collapsedNumberOfLines_;
}

std::optional<AttributedString> ExpandableLabel::getExpandedText(const std::optional<AttributedString> &text,
                                                                 const std::optional<AttributedString> &link)
{
    if (!text)
        return std::nullopt;
    AttributedString result = *text;
    if (link && textWillBeTruncated(*text)) {
        result.append(expandedLinkPosition_ ? QStringLiteral("\n") : QStringLiteral("  "));
        const AttributedString rebuilt =
            withFontIfMissing(AttributedString(link->string(), link->formatAt(0)), labelFont());
        result.append(rebuilt);
        expandedLinkTextRange_ = Range(result.length() - rebuilt.length(), rebuilt.length());
    } else {
        expandedLinkTextRange_.reset();
    }
    return result;
}

std::unique_ptr<AttributedTextLayout> ExpandableLabel::shownLayout(int width) const
{
    return std::make_unique<AttributedTextLayout>(shown_.value_or(AttributedString()), labelFont(), width,
                                                  numberOfLines_);
}

int ExpandableLabel::visibleLineCount() const { return shown_ ? shownLayout(width())->lineCount() : 0; }

QRectF ExpandableLabel::rectForRange(const Range &range) const
{
    return shownLayout(width())->boundingRect(range.first, range.second);
}

int ExpandableLabel::heightForWidth(int width) const
{
    return shown_ ? int(std::ceil(shownLayout(width)->height())) : 0;
}

QSize ExpandableLabel::sizeHint() const { return {width(), heightForWidth(width())}; }

QSize ExpandableLabel::minimumSizeHint() const { return {0, heightForWidth(width())}; }

std::optional<int> ExpandableLabel::characterIndex(const QPointF &point) const
{
    if (!shown_ || !QRectF(rect()).contains(point))
        return std::nullopt;
    const auto layout = shownLayout(width());
    if (!QRectF(0, 0, width(), std::ceil(layout->height())).contains(point))
        return std::nullopt;
    return layout->characterIndexOnLine(point);
}

bool ExpandableLabel::touchInRange(const QPointF &point, const std::optional<Range> &range) const
{
    if (!range)
        return false;
    const auto i = characterIndex(point);
    return i && range->first <= *i && *i < range->first + range->second;
}

void ExpandableLabel::paintEvent(QPaintEvent *)
{
    if (!shown_)
        return;
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    shownLayout(width())->draw(&p, QPointF(0, 0));
}

void ExpandableLabel::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (collapsed_ && touchInRange(event->position(), collapsedLinkTextRange_)) {
        linkHighlighted_ = true;
        update();
    }
}

void ExpandableLabel::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (collapsed_ && touchInRange(event->position(), collapsedLinkTextRange_)) {
        linkHighlighted_ = false;
        update();
    }
}

void ExpandableLabel::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF at = event->position();
    if (collapsed_) {
        if (shouldExpand_ && touchInRange(at, collapsedLinkTextRange_))
            expand();
        else if (auto *d = delegate())
            d->didSelectCellAtIndexPath(this);
        return;
    }
    if (!expandedLinkTextRange_)
        return;
    if (shouldCollapse_ && touchInRange(at, expandedLinkTextRange_))
        collapse();
    else if (auto *d = delegate())
        d->didSelectCellAtIndexPath(this);
}

bool ExpandableLabel::expand()
{
    // A delegate may remove the label while it is told.
    const QPointer<ExpandableLabel> self(this);
    linkHighlighted_ = false;
    update();
    if (auto *d = delegate())
        d->willExpandLabel(this);
    if (!self)
        return false;
    setCollapsed(false);
    if (auto *d = delegate())
        d->didExpandLabel(this);
    return bool(self);
}

void ExpandableLabel::collapse()
{
    const QPointer<ExpandableLabel> self(this);
    if (auto *d = delegate())
        d->willCollapseLabel(this);
    if (!self)
        return;
    setCollapsed(true);
    if (auto *d = delegate())
        d->didCollapseLabel(this);
    if (!self)
        return;
    linkHighlighted_ = false;
    update();
}

void ExpandableLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeToggle();
}

// The link that a tap would take now, where it is drawn.
void ExpandableLabel::placeToggle()
{
    const std::optional<Range> &range = collapsed_ ? collapsedLinkTextRange_ : expandedLinkTextRange_;
    const bool acts = collapsed_ ? shouldExpand_ : shouldCollapse_;
    if (!toggle_)
        return;
    if (!shown_ || !range || !acts) {
        toggle_->place({}, {});
        return;
    }
    toggle_->place(shownLayout(width())->lineRects(range->first, range->second),
                   shown_->string().mid(range->first, range->second));
}

void ExpandableLabel::toggleActivated()
{
    if (collapsed_ && shouldExpand_ && collapsedLinkTextRange_)
        expand();
    else if (!collapsed_ && shouldCollapse_ && expandedLinkTextRange_)
        collapse();
}
