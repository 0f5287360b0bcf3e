#include "site/GlobalVariables.h"

#include "platform/ui/AttributedTextLayout.h"
#include "platform/ui/SiteHtmlDocument.h"

#include <QTextBlock>
#include <QTextBoundaryFinder>

#include <cmath>

platform::AttributedString GlobalVariables::htmlToAttributedString(const QString &html)
{
    if (html.isEmpty())
        return {};
    // The fragment goes in unescaped on purpose: its own markup is what is to be shown.
    const QString styled =
        QStringLiteral("<span style=\"font-size: 14px;font-family: Montserrat;color: #9E9D9E;\">%1</span>").arg(html);
    // The HTML is the site's (often a customer's): a plain document would read the local files
    // its style sheets and pictures name while it parses them.
    platform::SiteHtmlDocument document;
    document.setHtml(styled);

    platform::AttributedString text;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin())
            text.append(QStringLiteral("\n"), platform::SiteHtmlDocument::runFormat(block.charFormat()));
        const int start = text.length();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QString part = fragment.text();
            // Images are object placeholders here; the labels that show this draw none.
            part.remove(QChar::ObjectReplacementCharacter);
            part.replace(QChar::LineSeparator, u'\n');
            text.append(part, platform::SiteHtmlDocument::runFormat(fragment.charFormat()));
        }
        const Qt::Alignment alignment = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        if (alignment && !(alignment & (Qt::AlignLeft | Qt::AlignLeading)) && text.length() > start) {
            QTextCharFormat paragraph;
            paragraph.setProperty(platform::AttributedString::ParagraphAlignment, int(alignment));
            text.mergeFormat(start, text.length() - start, paragraph);
        }
    }
    return text;
}

qreal GlobalVariables::textHeight(const QFont &font, const QString &text, qreal width)
{
    if (text.isEmpty() || !(width > 0))
        return 0;
    // The layout the app's labels use, so the height is the one they will need.
    const platform::AttributedTextLayout layout(platform::AttributedString(text), font, width);
    return std::ceil(layout.height());
}

int GlobalVariables::composedCharacterCount(const QString &text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}
