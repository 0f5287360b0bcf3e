#pragma once

#include "platform/ui/AttributedString.h"

#include <QString>

// Styled text of the request screen as the rich text of a label: each run's font, colour
// and background become a span; the characters are escaped, so the text never turns into
// markup of its own.
class AttributedHtml {
public:
    AttributedHtml() = delete;

    static QString toHtml(const platform::AttributedString &text);
    // The text from its first to its last character that is neither white space nor a line
    // break, with its attributes; empty when there is none.
    static platform::AttributedString trimmedWhitespace(const platform::AttributedString &text);
};
