/*
 * Keeps a text and its attribute runs in step. appendRun() is the one place runs are added, and it
 * upholds what the rest relies on: no empty run and no equal neighbours. Positions are not stored
 * but found by adding up run lengths. Range edits cut pieces out with mid(), build a new value and
 * go through replace(), so text and runs change together.
 */
#include "platform/ui/AttributedString.h"

#include <algorithm>

namespace platform {

AttributedString::AttributedString(const QString &text, const QTextCharFormat &format) : text_(text)
{
    appendRun(length(), format);
}

void AttributedString::appendRun(int length, const QTextCharFormat &format)
{
    if (length <= 0)
        return;
    // Joining equal neighbours keeps one run list per look: 3 and 2 characters in the same format
    // become one run of 5, which operator== depends on.
    if (!runs_.isEmpty() && runs_.last().format == format)
        runs_.last().length += length;
    else
        runs_.append({length, format});
}

QTextCharFormat AttributedString::formatAt(int i) const
{
    if (i < 0)
        return {};
    int at = 0;
    for (const Run &r : runs_) {
        if (i < at + r.length)
            return r.format;
        at += r.length;
    }
    return {};
}

QList<QTextLayout::FormatRange> AttributedString::formats() const
{
    QList<QTextLayout::FormatRange> out;
    int at = 0;
    for (const Run &r : runs_) {
        if (!r.format.properties().isEmpty())
            out.append({at, r.length, r.format});
        // Skipped runs still advance the position, so later ranges keep their true start.
        at += r.length;
    }
    return out;
}

bool AttributedString::hasFontAt(int i) const
{
    if (i < 0 || i >= length())
        return false;
    const QTextCharFormat f = formatAt(i);
    return f.hasProperty(QTextFormat::FontFamilies) || f.hasProperty(QTextFormat::FontPointSize)
        || f.hasProperty(QTextFormat::FontPixelSize);
}

QTextCharFormat AttributedString::attributes(const QFont &font, const QColor &color)
{
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(color);
    return format;
}

QFont AttributedString::font(const QFont &fallback) const { return hasFontAt(0) ? formatAt(0).font() : fallback; }

bool AttributedString::hasColor() const
{
    return !isEmpty() && formatAt(0).hasProperty(QTextFormat::ForegroundBrush);
}

QColor AttributedString::color(const QColor &fallback) const
{
    return hasColor() ? formatAt(0).foreground().color() : fallback;
}

AttributedString AttributedString::mid(int start, int len) const
{
    start = std::clamp(start, 0, length());
    // A negative len means up to the end; otherwise the end is clamped, so mid(8, 5) of 10
    // characters yields the last 2.
    const int end = len < 0 ? length() : std::clamp(start + len, start, length());
    AttributedString out;
    out.text_ = text_.mid(start, end - start);
    int at = 0;
    for (const Run &r : runs_) {
        // The part of this run inside the range: with runs of 4 and 6, mid(2, 5) takes 2 from the
        // first and 3 from the second.
        const int from = std::max(at, start);
        const int to = std::min(at + r.length, end);
        if (from < to)
            out.appendRun(to - from, r.format);
        at += r.length;
        if (at >= end)
            break;
    }
    return out;
}

void AttributedString::append(const AttributedString &other)
{
    text_ += other.text_;
    for (const Run &r : other.runs_)
        appendRun(r.length, r.format);
}

void AttributedString::append(const QString &text, const QTextCharFormat &format)
{
    append(AttributedString(text, format));
}

void AttributedString::replace(int start, int len, const AttributedString &with)
{
    start = std::clamp(start, 0, length());
    len = std::clamp(len, 0, length() - start);
    // Assembled aside and assigned last, so the inserted text may be this very object.
    AttributedString out = mid(0, start);
    out.append(with);
    out.append(mid(start + len));
    *this = out;
}

void AttributedString::setFormat(int start, int len, const QTextCharFormat &format)
{
    start = std::clamp(start, 0, length());
    len = std::clamp(len, 0, length() - start);
    // Puts the same characters back under one new format, dropping what they carried before.
    replace(start, len, AttributedString(text_.mid(start, len), format));
}

void AttributedString::mergeFormat(int start, int len, const QTextCharFormat &format)
{
    start = std::clamp(start, 0, length());
    len = std::clamp(len, 0, length() - start);
    const AttributedString part = mid(start, len);
    AttributedString merged;
    merged.text_ = part.text_;
    for (const Run &r : part.runs_) {
        QTextCharFormat f = r.format;
        // Properties in format win over the run's own; those it lacks stay.
        f.merge(format);
        merged.appendRun(r.length, f);
    }
    replace(start, len, merged);
}

bool operator==(const AttributedString &a, const AttributedString &b)
{
    if (a.text_ != b.text_ || a.runs_.size() != b.runs_.size())
        return false;
    for (qsizetype i = 0; i < a.runs_.size(); ++i)
        if (a.runs_[i].length != b.runs_[i].length || a.runs_[i].format != b.runs_[i].format)
            return false;
    return true;
}

} // namespace platform
