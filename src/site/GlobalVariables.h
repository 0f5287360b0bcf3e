#pragma once

#include "platform/ui/AttributedString.h"

#include <QFont>
#include <QString>

// Text helpers the screens share to show site HTML and to size text.
class GlobalVariables {
public:
    GlobalVariables() = delete;

    // An HTML fragment (or plain text) as styled text: 14-pixel grey text in the app's
    // family unless the fragment styles itself; links keep their address, paragraphs and
    // line breaks become "\n", images are left out. Empty for an empty text. Main thread only.
    static platform::AttributedString htmlToAttributedString(const QString &html);
    // The height in whole pixels of text set in font and wrapped to width (words that do
    // not fit are broken), with no limit on the height.
    static qreal textHeight(const QFont &font, const QString &text, qreal width);
    // The number of characters a reader sees: a letter with its combining marks, an emoji
    // sequence or a surrogate pair each count once.
    static int composedCharacterCount(const QString &text);
};
