#pragma once

#include "ui/AttributedString.h"

#include <QImage>
#include <QString>

#include <optional>

// One segment of a ScrollableSegmentedControl: its title, the title in the look of each
// state (derived from the control's attributes), and its image, which is drawn in the
// content colour rather than its own.
struct SegmentData {
    std::optional<QString> title;
    std::optional<AttributedString> normalAttributedTitle;
    std::optional<AttributedString> highlightedAttributedTitle;
    std::optional<AttributedString> selectedAttributedTitle;
    QImage image;
};
