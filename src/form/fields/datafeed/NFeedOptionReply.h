#pragma once

#include "form/fields/datafeed/NFeedOptionPage.h"
#include "platform/core/Json.h"

// The readers of the data-feed add-on's option replies. Pure and free of widgets and rich
// text, so they run on a worker thread.
//
// A server option keeps "id" (absent when no text), "values" as its label (one text per
// column; the first is the label's HTML) and "isSelected"; one whose "values" is no
// non-empty list of texts is left out. A cloud option keeps "id" and "label" as its HTML
// and is one only when "isNoResultTemplate" is the boolean false (the service's
// placeholder for "nothing found" says true; an entry without the key is left out too).
class NFeedOptionReply {
public:
    NFeedOptionReply() = delete;

    static NFeedOptionPage readServer(const platform::Json &reply);
    static NFeedOptionPage readCloud(const platform::Json &reply);
    // A cloud read-only field's reply: the first listed option whatever it is, with its
    // "label" as it came, in options; in selected too when it counts as a value
    // ("isNoResultTemplate" the boolean false).
    static NFeedOptionPage readCloudFirst(const platform::Json &reply);
};
