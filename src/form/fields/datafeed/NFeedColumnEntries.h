#pragma once

#include "site/NFeedSelectDataHolder.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What one column of a several-column data-feed field offers: the distinct texts of that
// column among the options that survive the narrowing, each with the ids of the options
// showing it. An option's texts are its "values", one per column; a null text stands for a
// column the option has no text in. Options without an id never reach a column.
class NFeedColumnEntries {
public:
    struct Entry {
        // The column text; none when the options have no text in this column.
        std::optional<QString> label;
        // The ids of the options showing the text, the last of the reply first.
        QStringList ids;
    };

    NFeedColumnEntries() = delete;

    // The entries of column among options, in the order their texts first appear; with
    // narrowing not empty, only options whose id is one of it count.
    static QList<Entry> build(const QList<NFeedSelectDataHolder> &options, const QStringList &narrowing, int column);
};
