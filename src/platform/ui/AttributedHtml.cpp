/*
 * Rebuilds an attributed text run by run in a temporary document and exports that as HTML;
 * insertText takes plain characters, so markup in the text stays literal.
 */
#include "platform/ui/AttributedHtml.h"

#include <QTextCursor>
#include <QTextDocument>

namespace platform {

QString AttributedHtml::of(const AttributedString &text)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    int at = 0;
    for (const QTextLayout::FormatRange &range : text.formats()) {
        // Runs without attributes of their own take the label's.
        if (range.start > at)
            cursor.insertText(text.string().mid(at, range.start - at), QTextCharFormat());
        cursor.insertText(text.string().mid(range.start, range.length), range.format);
        at = range.start + range.length;
    }
    // formats() omits runs without properties, so an unformatted tail is added here.
    if (at < text.length())
        cursor.insertText(text.string().mid(at), QTextCharFormat());
    return document.toHtml();
}

} // namespace platform
