#include "form/fields/datafeed/NFeedColumnEntries.h"

#include <QHash>
#include <QSet>

QList<NFeedColumnEntries::Entry> NFeedColumnEntries::build(const QList<NFeedSelectDataHolder> &options,
                                                           const QStringList &narrowing, int column)
{
    // A reply may list tens of thousands of options: each text and id is looked up, never
    // searched for, so a column of distinct texts builds in linear time.
    const QSet<QString> allowed(narrowing.cbegin(), narrowing.cend());
    QHash<QString, qsizetype> entryOfText;
    qsizetype entryWithoutText = -1;
    QList<Entry> entries;
    for (const NFeedSelectDataHolder &option : options) {
        if (!option.id || !option.label || option.label->isEmpty())
            continue;
        if (!allowed.isEmpty() && !allowed.contains(*option.id))
            continue;
        std::optional<QString> text;
        if (column >= 0 && column < option.label->size() && !option.label->at(column).isNull())
            text = option.label->at(column);
        const qsizetype known = text ? entryOfText.value(*text, -1) : entryWithoutText;
        if (known >= 0) {
            entries[known].ids.prepend(*option.id);
            continue;
        }
        if (text)
            entryOfText.insert(*text, entries.size());
        else
            entryWithoutText = entries.size();
        entries.append(Entry{text, QStringList{*option.id}});
    }
    return entries;
}
