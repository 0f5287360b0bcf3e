#pragma once

#include "platform/ui/AttributedString.h"
#include "site/NFeedSelectDataHolder.h"

#include <QString>

class CommonLinks;

// The one way a data-feed option's label HTML becomes the text a list shows: its relative
// links and images resolved against the site, read as rich text, and then restyled for
// where it stands. Rich text is made on the main thread only.
class NFeedOptionLabel {
public:
    NFeedOptionLabel() = delete;

    // The label as rich text with absolute links, in the look its markup gives.
    static platform::AttributedString linked(const QString &html, const CommonLinks &links);
    // linked(), then every run in the system font of 16 and white: the look of a row of the
    // choice lists, drawn on the accent colour.
    static platform::AttributedString rendered(const QString &html, const CommonLinks &links);
    // Every run in "Palatino-Roman" 16 and "#42526E": a chosen value as its field shows it.
    static void restyle(platform::AttributedString &text);
    // The option's rendered label, made from its HTML the first time it is asked for and
    // kept in the record; the empty text for an option without a label.
    static const platform::AttributedString &shown(NFeedSelectDataHolder &option, const CommonLinks &links);
};
