/*
 * Makes label HTML into rich text by resolving links, converting the string and, for a list row,
 * laying one font and colour over the whole length.
 */
#include "form/fields/datafeed/NFeedOptionLabel.h"

#include "platform/ui/Fonts.h"
#include "site/CommonLinks.h"
#include "site/GlobalVariables.h"

#include <QColor>

using platform::AttributedString;

namespace {

void restyleRuns(AttributedString &text, const QFont &font, const QColor &color)
{
    text.mergeFormat(0, text.length(), AttributedString::attributes(font, color));
}

} // namespace

AttributedString NFeedOptionLabel::linked(const QString &html, const CommonLinks &links)
{
    // The links are resolved while the label is still a string, because the conversion is not
    // given the links object.
    return GlobalVariables::htmlToAttributedString(links.absolutizeHtmlLinks(html));
}

AttributedString NFeedOptionLabel::rendered(const QString &html, const CommonLinks &links)
{
    AttributedString text = linked(html, links);
    restyleRuns(text, platform::Fonts::systemFont(16), QColor(Qt::white));
    return text;
}

void NFeedOptionLabel::restyle(AttributedString &text)
{
    restyleRuns(text, platform::Fonts::named(QStringLiteral("Palatino-Roman"), 16), QColor(QStringLiteral("#42526E")));
}

const AttributedString &NFeedOptionLabel::shown(NFeedSelectDataHolder &option, const CommonLinks &links)
{
    // An option without label HTML stores an empty text, so it too passes this test only once.
    // Code that changes labelHtml later must reset attributedString, or the old text stays.
    if (!option.attributedString)
        option.attributedString = option.labelHtml ? rendered(*option.labelHtml, links) : AttributedString();
    return *option.attributedString;
}
