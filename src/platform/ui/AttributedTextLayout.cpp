#include "platform/ui/AttributedTextLayout.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

namespace {

// Where a line of the given alignment stands in its width: 0 flush left, 1 flush right.
// No alignment is the paragraph's leading edge.
qreal flushFactor(Qt::Alignment a, bool rightToLeft)
{
    if (a & Qt::AlignHCenter)
        return 0.5;
    if (a & Qt::AlignRight)
        return 1.0;
    if (a & Qt::AlignLeft)
        return 0.0;
    return rightToLeft ? 1.0 : 0.0;
}

// QTextLayout lays out one paragraph: hard breaks become line separators, which keeps
// every index of the text as it is.
QString layoutText(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator)
            c = QChar::LineSeparator;
    return out;
}

} // namespace

AttributedTextLayout::AttributedTextLayout(const AttributedString &text, const QFont &font, qreal width,
                                           int maximumLines, qreal lineFragmentPadding)
    : layout_(std::make_unique<QTextLayout>(layoutText(text.string()), font)), rightToLeft_(text.string().isRightToLeft())
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(rightToLeft_ ? Qt::RightToLeft : Qt::LeftToRight);
    // Every line is placed below by its own alignment: Qt adds no offset of its own.
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout_->setTextOption(option);
    layout_->setFormats(text.formats());
    layout_->setCacheEnabled(true);

    const qreal lineWidth = std::max<qreal>(1, width - 2 * lineFragmentPadding);
    qreal y = 0;
    layout_->beginLayout();
    while (maximumLines <= 0 || lines_.size() < maximumLines) {
        QTextLine line = layout_->createLine();
        if (!line.isValid())
            break;
        line.setLeadingIncluded(true);
        line.setLineWidth(lineWidth);
        const QTextCharFormat first = text.formatAt(line.textStart());
        const qreal natural = line.height();
        const qreal height = first.hasProperty(AttributedString::LineHeight)
            ? first.doubleProperty(AttributedString::LineHeight)
            : natural;
        const qreal raise = first.doubleProperty(AttributedString::BaselineOffset);
        const auto alignment = Qt::Alignment(first.intProperty(AttributedString::ParagraphAlignment));
        const qreal glyphs = line.naturalTextWidth();
        const qreal x = lineFragmentPadding + std::max<qreal>(0, lineWidth - glyphs) * flushFactor(alignment, rightToLeft_);
        line.setPosition(QPointF(x, y + std::max<qreal>(0, height - natural) - raise));
        lines_.append({line.textStart(), line.textLength(), QRectF(x, y, glyphs, height)});
        y += height;
    }
    layout_->endLayout();
}

AttributedTextLayout::~AttributedTextLayout() = default;

int AttributedTextLayout::visibleLength() const
{
    return lines_.isEmpty() ? 0 : lines_.last().start + lines_.last().length;
}

QRectF AttributedTextLayout::usedRect() const
{
    QRectF r;
    for (const Line &l : lines_)
        r = r.isNull() ? l.rect : r.united(l.rect);
    if (!lines_.isEmpty())
        r.setTop(0);
    return r;
}

QRectF AttributedTextLayout::boundingRect(int start, int length) const
{
    QRectF out;
    for (const QRectF &r : lineRects(start, length))
        out = out.isNull() ? r : out.united(r);
    return out;
}

QList<QRectF> AttributedTextLayout::lineRects(int start, int length) const
{
    QList<QRectF> out;
    const int end = start + std::max(0, length);
    for (int i = 0; i < lines_.size(); ++i) {
        const Line &l = lines_[i];
        const int from = std::max(start, l.start);
        const int to = std::min(end, l.start + l.length);
        if (from >= to)
            continue;
        const QTextLine line = layout_->lineAt(i);
        // Where the range's glyphs are drawn: on a line of mixed directions its characters
        // may lie apart, and the cursor places of its two ends frame other text.
        qreal left = std::numeric_limits<qreal>::max();
        qreal right = std::numeric_limits<qreal>::lowest();
        for (const QGlyphRun &run : line.glyphRuns(from, to - from)) {
            const QRectF box = run.boundingRect();
            if (box.width() <= 0)
                continue;
            left = std::min(left, box.left());
            right = std::max(right, box.right());
        }
        if (left > right) {
            // Blanks alone have no glyphs to frame.
            const qreal x1 = line.cursorToX(from);
            const qreal x2 = line.cursorToX(to);
            left = std::min(x1, x2);
            right = std::max(x1, x2);
        }
        out.append(QRectF(left, l.rect.top(), right - left, l.rect.height()));
    }
    return out;
}

int AttributedTextLayout::lineAtY(qreal y) const
{
    if (lines_.isEmpty())
        return -1;
    for (int i = 0; i < lines_.size(); ++i)
        if (y < lines_[i].rect.bottom())
            return i;
    return int(lines_.size()) - 1;
}

int AttributedTextLayout::clampToLine(int lineIndex, int cursor) const
{
    const Line &l = lines_[lineIndex];
    return std::clamp(cursor, l.start, l.start + std::max(0, l.length - 1));
}

int AttributedTextLayout::characterIndexNearest(const QPointF &point) const
{
    const int i = lineAtY(point.y());
    if (i < 0)
        return -1;
    return clampToLine(i, layout_->lineAt(i).xToCursor(point.x(), QTextLine::CursorOnCharacter));
}

std::optional<int> AttributedTextLayout::characterIndexAt(const QPointF &point) const
{
    const int c = characterIndexNearest(point);
    if (c < 0 || !boundingRect(c, 1).contains(point))
        return std::nullopt;
    return c;
}

std::optional<int> AttributedTextLayout::characterIndexOnLine(const QPointF &point) const
{
    for (int i = 0; i < lines_.size(); ++i) {
        const QRectF &r = lines_[i].rect;
        if (point.y() < std::floor(r.top()))
            return std::nullopt;
        if (point.y() <= std::ceil(r.bottom()) && point.x() >= r.left() && point.x() <= r.right())
            return clampToLine(i, layout_->lineAt(i).xToCursor(point.x(), QTextLine::CursorOnCharacter));
    }
    return std::nullopt;
}

void AttributedTextLayout::draw(QPainter *painter, const QPointF &origin) const
{
    layout_->draw(painter, origin);
}

} // namespace platform
