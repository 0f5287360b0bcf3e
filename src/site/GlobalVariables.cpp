#include "site/GlobalVariables.h"

#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>

QTextDocumentFragment GlobalVariables::htmlToAttributedString(const QString &html)
{
    if (html.isEmpty())
        return {};
    // The fragment goes in unescaped on purpose: its own markup is what is to be shown.
    const QString styled =
        QStringLiteral("<span style=\"font-size: 14px;font-family: Montserrat;color: #9E9D9E;\">%1</span>").arg(html);
    // Building the text loads nothing the HTML names; only a view that shows it might.
    QTextDocument document;
    document.setHtml(styled);
    return QTextDocumentFragment(&document);
}

qreal GlobalVariables::textHeight(const QFont &font, const QString &text, qreal width)
{
    if (text.isEmpty() || !(width > 0))
        return 0;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Line breaks of the text start new lines, as they do where it is shown.
    QString laidOut = text;
    laidOut.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    layout.setTextOption(option);
    layout.setCacheEnabled(false);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return std::ceil(height);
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
