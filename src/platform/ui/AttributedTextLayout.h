#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>

#include <memory>
#include <optional>

#include "platform/ui/AttributedString.h"

class QPainter;
class QTextLayout;

namespace platform {

// Line-limited layout of an attributed text in a container of a given width, on QTextLayout:
// where the lines break, which characters the container holds, the rectangles of character
// ranges and the character under a point. Coordinates have the container's top-left corner
// at (0, 0). A hard line break ("\n") ends a line; lines wrap at word boundaries, or
// anywhere in a word longer than the width.
//
// Each line is as high as its font's line spacing, or the AttributedString::LineHeight of
// its first character; its alignment and baseline offset come from that character too.
// The paragraph runs in the direction of its first strong character: right-to-left text
// stands flush right unless its alignment says otherwise.
class AttributedTextLayout {
public:
    struct Line {
        int start = 0;  // first character
        int length = 0; // characters, a trailing break or blank included
        QRectF rect;    // the line box: left edge and width of its glyphs, top and height
    };

    // maximumLines 0: no limit. lineFragmentPadding narrows each line on both sides.
    AttributedTextLayout(const AttributedString &text, const QFont &font, qreal width, int maximumLines = 0,
                         qreal lineFragmentPadding = 0);
    ~AttributedTextLayout();
    AttributedTextLayout(const AttributedTextLayout &) = delete;
    AttributedTextLayout &operator=(const AttributedTextLayout &) = delete;

    const QList<Line> &lines() const { return lines_; }
    int lineCount() const { return int(lines_.size()); }
    // The number of characters the container holds (from the first): the whole length
    // when the text fits under the line limit.
    int visibleLength() const;
    // The box of all laid-out lines (empty when there are none).
    QRectF usedRect() const;
    qreal height() const { return usedRect().height(); }

    // Whether the paragraph runs right to left.
    bool isRightToLeft() const { return rightToLeft_; }
    // The union of the boxes of the characters of the range that the container holds
    // (a null rectangle when it holds none of them), where they are drawn: on a line of
    // mixed directions a range need not be one stretch between two cursor places.
    QRectF boundingRect(int start, int length) const;
    // The same boxes one per line, top to bottom: a range that wraps covers its words on
    // each line, not the span between them.
    QList<QRectF> lineRects(int start, int length) const;
    // The character whose glyph is nearest to the point, -1 when nothing is laid out.
    int characterIndexNearest(const QPointF &point) const;
    // The character whose glyph box contains the point, if any.
    std::optional<int> characterIndexAt(const QPointF &point) const;
    // The character under the point when the point lies on a line's glyphs, edges
    // included; none above, between or beside the lines.
    std::optional<int> characterIndexOnLine(const QPointF &point) const;

    // Draws the laid-out lines; characters without a colour of their own take the pen's.
    void draw(QPainter *painter, const QPointF &origin) const;

private:
    int lineAtY(qreal y) const;
    int clampToLine(int lineIndex, int cursor) const;

    std::unique_ptr<QTextLayout> layout_;
    QList<Line> lines_;
    bool rightToLeft_ = false;
};

} // namespace platform
