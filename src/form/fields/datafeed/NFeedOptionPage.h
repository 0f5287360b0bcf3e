#pragma once

#include "site/NFeedSelectDataHolder.h"

#include <QList>
#include <QString>
#include <QStringList>

// What a data-feed option reply says, read into plain values (no rich text yet), so that
// it can be read on a worker and handed to the main thread.
struct NFeedOptionPage {
    // The reply's options in its order, each with its label's HTML.
    QList<NFeedSelectDataHolder> options;
    // "selectedOptions": records with their id, and their texts when the entry has them.
    QList<NFeedSelectDataHolder> selected;
    // Whether "options" held any entry at all (an empty list is the "no options" page even
    // when every entry was unusable).
    bool listedAny = false;
    bool hasNext = false;
    QStringList columnNames;
    QString readonlyDisplay;
};
