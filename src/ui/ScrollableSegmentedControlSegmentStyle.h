#pragma once

// How the segments of a ScrollableSegmentedControl show their content.
enum class ScrollableSegmentedControlSegmentStyle { textOnly = 0, imageOnly = 1, imageOnTop = 2, imageOnLeft = 3 };
