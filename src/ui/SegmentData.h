#pragma once

#include "platform/ui/AttributedString.h"

#include <QImage>
#include <QString>

#include <optional>

// One segment of a ScrollableSegmentedControl: its title, the title in the look of each
// state (derived from the control's attributes), and its image, which is drawn in the
// content colour rather than its own.
struct SegmentData {
    std::optional<QString> title;
    std::optional<platform::AttributedString> normalAttributedTitle;
    std::optional<platform::AttributedString> highlightedAttributedTitle;
    std::optional<platform::AttributedString> selectedAttributedTitle;
    QImage image;
};
