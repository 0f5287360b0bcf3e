#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QTextCharFormat>
#include <QTextLayout>

namespace platform {

// A text whose characters carry attributes (font, colour, link, paragraph style), the value
// that rich labels and text views show. Attributes are QTextCharFormat runs covering the
// text in order; a run without properties means "the view's own font and colour".
//
// Paragraph attributes ride on the characters as user properties and are read from the
// first character of each laid-out line (see AttributedTextLayout).
class AttributedString {
public:
    enum Property {
        // Qt::Alignment of the line (left when absent).
        ParagraphAlignment = QTextFormat::UserProperty + 0x4B00,
        // A fixed height of the line in pixels (the font's natural height when absent).
        LineHeight,
        // Pixels the glyphs are raised above the line's natural baseline.
        BaselineOffset,
    };

    AttributedString() = default;
    explicit AttributedString(const QString &text, const QTextCharFormat &format = {});

    const QString &string() const { return text_; }
    // Length in UTF-16 units, the unit of every index here.
    int length() const { return int(text_.size()); }
    bool isEmpty() const { return text_.isEmpty(); }
    bool endsWith(const QString &s) const { return text_.endsWith(s); }

    // The attributes of character i (an empty format out of range).
    QTextCharFormat formatAt(int i) const;
    QList<QTextLayout::FormatRange> formats() const;
    // Whether character i carries a font of its own.
    bool hasFontAt(int i) const;

    // The attributes of a text drawn whole in one font and colour, as titles are.
    static QTextCharFormat attributes(const QFont &font, const QColor &color);
    // A title's look, read from its first character: its font, else fallback; whether it
    // carries a colour, and that colour, else fallback. An empty text carries neither.
    QFont font(const QFont &fallback) const;
    bool hasColor() const;
    QColor color(const QColor &fallback) const;

    // Replaces the attributes of a range (clamped to the text).
    void setFormat(int start, int length, const QTextCharFormat &format);
    // Adds the properties of format to those of a range (clamped to the text).
    void mergeFormat(int start, int length, const QTextCharFormat &format);

    AttributedString mid(int start, int length = -1) const;
    void append(const AttributedString &other);
    void append(const QString &text, const QTextCharFormat &format = {});
    // Replaces the range (clamped to the text) with another attributed text.
    void replace(int start, int length, const AttributedString &with);

    friend bool operator==(const AttributedString &a, const AttributedString &b);
    friend bool operator!=(const AttributedString &a, const AttributedString &b) { return !(a == b); }

private:
    struct Run {
        int length;
        QTextCharFormat format;
    };
    void appendRun(int length, const QTextCharFormat &format);

    QString text_;
    QList<Run> runs_; // cover text_ exactly, no empty run, neighbours differ
};

} // namespace platform
