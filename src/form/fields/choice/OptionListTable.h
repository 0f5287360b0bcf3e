#pragma once

#include <QString>

#include <functional>
#include <optional>

class SearchView;

namespace platform {
class TableView;
}

// The list an option sheet shows its options in, and the search field heading it: one look
// for every sheet of the choice family.
class OptionListTable {
public:
    static platform::TableView *make(const QString &name, int preferredHeight);
    // search is run with the typed text, or none when the search is left.
    static SearchView *addSearch(platform::TableView *table, int height,
                                 std::function<void(const std::optional<QString> &)> search);
};
