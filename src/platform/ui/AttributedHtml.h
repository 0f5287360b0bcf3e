#pragma once

#include "platform/ui/AttributedString.h"

#include <QString>

namespace platform {

// An attributed text as the HTML a rich label shows: each run in its own attributes.
// Nothing in it names a resource, so drawing it never reaches out.
class AttributedHtml {
public:
    AttributedHtml() = delete;

    static QString of(const AttributedString &text);
};

} // namespace platform
