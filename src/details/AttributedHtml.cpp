#include "details/AttributedHtml.h"

#include <QBrush>
#include <QFont>
#include <QStringList>

namespace {

QString spanStyle(const QTextCharFormat &format)
{
    QStringList style;
    const QFont font = format.font();
    if (format.hasProperty(QTextFormat::FontFamilies) && !font.families().isEmpty())
        style << QStringLiteral("font-family:'%1'").arg(font.families().constFirst().toHtmlEscaped());
    if (format.hasProperty(QTextFormat::FontPixelSize))
        style << QStringLiteral("font-size:%1px").arg(format.intProperty(QTextFormat::FontPixelSize));
    else if (format.hasProperty(QTextFormat::FontPointSize))
        style << QStringLiteral("font-size:%1pt").arg(format.doubleProperty(QTextFormat::FontPointSize));
    if (format.hasProperty(QTextFormat::FontWeight))
        style << QStringLiteral("font-weight:%1").arg(format.intProperty(QTextFormat::FontWeight));
    if (format.hasProperty(QTextFormat::FontItalic) && format.fontItalic())
        style << QStringLiteral("font-style:italic");
    if (format.hasProperty(QTextFormat::ForegroundBrush))
        style << QStringLiteral("color:%1").arg(format.foreground().color().name());
    if (format.hasProperty(QTextFormat::BackgroundBrush))
        style << QStringLiteral("background-color:%1").arg(format.background().color().name());
    return style.join(u';');
}

bool isBlank(QChar c) { return c.isSpace() || c == QChar::LineSeparator || c == QChar::ParagraphSeparator; }

} // namespace

QString AttributedHtml::toHtml(const platform::AttributedString &text)
{
    // Runs without attributes may be left out of the format list: the gaps are plain text.
    const auto plain = [&text](int start, int length) {
        QString part = text.string().mid(start, length).toHtmlEscaped();
        part.replace(u'\n', QStringLiteral("<br>"));
        return part;
    };
    QString html;
    int at = 0;
    for (const QTextLayout::FormatRange &range : text.formats()) {
        if (range.start > at)
            html += plain(at, range.start - at);
        const QString part = plain(range.start, range.length);
        const QString style = spanStyle(range.format);
        html += style.isEmpty() ? part : QStringLiteral("<span style=\"%1\">%2</span>").arg(style, part);
        at = range.start + range.length;
    }
    if (at < text.length())
        html += plain(at, text.length() - at);
    return html;
}

platform::AttributedString AttributedHtml::trimmedWhitespace(const platform::AttributedString &text)
{
    const QString &s = text.string();
    int first = 0;
    while (first < s.size() && isBlank(s.at(first)))
        ++first;
    int last = int(s.size()) - 1;
    while (last >= first && isBlank(s.at(last)))
        --last;
    if (last < first)
        return {};
    return text.mid(first, last - first + 1);
}
