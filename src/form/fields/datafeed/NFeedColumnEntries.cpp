#include "form/fields/datafeed/NFeedColumnEntries.h"

#include <algorithm>

QList<NFeedColumnEntries::Entry> NFeedColumnEntries::build(const QList<NFeedSelectDataHolder> &options,
                                                           const QStringList &narrowing, int column)
{
    QList<Entry> entries;
    for (const NFeedSelectDataHolder &option : options) {
        if (!option.id || !option.label || option.label->isEmpty())
            continue;
        if (!narrowing.isEmpty() && !narrowing.contains(*option.id))
            continue;
        std::optional<QString> text;
        if (column >= 0 && column < option.label->size() && !option.label->at(column).isNull())
            text = option.label->at(column);
        auto same = std::find_if(entries.begin(), entries.end(), [&text](const Entry &e) { return e.label == text; });
        if (same != entries.end())
            same->ids.prepend(*option.id);
        else
            entries.append(Entry{text, QStringList{*option.id}});
    }
    return entries;
}
