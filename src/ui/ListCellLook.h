#pragma once

namespace platform {
class TableViewCell;
}

// The look the code-built pick-list rows share: no selection colour, a clear background,
// and a title in the list text colour that wraps at word boundaries.
class ListCellLook {
public:
    static void apply(platform::TableViewCell *cell);
};
