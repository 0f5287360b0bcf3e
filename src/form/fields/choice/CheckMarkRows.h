#pragma once

#include <QString>

class QLabel;
class TableViewCells;

namespace platform {
class TableView;
}

// The rows of the lists in which several entries are ticked: the entry's text with a tick
// mark at the end, the mark drawn for the eye and the row telling a screen reader whether it
// is checked.
class CheckMarkRows {
public:
    static constexpr int markSide = 30;

    // A row of table (a reused one when there is one) showing text, its mark as checked says.
    static TableViewCells *cell(platform::TableView *table, const QString &text, bool checked);
    // The tick mark of a row's cell (null when the row has no cell now).
    static QLabel *markOfRow(platform::TableView *table, int row);
    // The tick mark at the end of a row's cell, made on first use, drawn as checked says;
    // the cell tells a screen reader whether it is checked.
    static QLabel *showMark(TableViewCells *cell, bool checked);
    // Shows a row checked or not without reloading the list.
    static void showChecked(platform::TableView *table, int row, bool checked);

private:
    static void drawMark(QLabel *mark, bool checked);
};
