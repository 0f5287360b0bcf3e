#pragma once

#include "form/fields/choice/FieldOptionSheet.h"

#include <functional>
#include <optional>

class QLabel;
class TableViewCells;

// The searchable list in which the user ticks the options of a multiple-choice field: the
// field's options under a search field, a tick mark per row. It keeps its own list of ticked
// options (those handed in first, then new ones in the order tapped) and reports the whole
// list after every tick and untick; whether that list reaches the field is the alert's
// "select".
class MultiSelectPopUp : public FieldOptionSheet {
    Q_OBJECT
public:
    using Selection = std::function<void(const std::optional<Options> &checked)>;

    // The tick mark at the end of each row.
    static constexpr int markSide = 30;

    // json: the field's identifiers ("fieldId", "projectId", "portalId", "requestTypeId").
    MultiSelectPopUp(const Options &values, const platform::Json &json, const std::optional<Options> &checkedValues,
                     Selection selection, QObject *parent = nullptr);

    Selection selection;
    // The ticked options, in the order they were ticked.
    std::optional<Options> checkedValues;
    bool isChecked(const MultiSingleSelectDataHolder &option) const;

    // The tick mark of a row's cell (null when the row has no cell now).
    QLabel *markOfRow(int row) const;
    // The tick mark at the end of cell, made on first use, drawn ticked or not; the cell
    // tells a screen reader whether it is checked.
    static QLabel *showCheckMark(TableViewCells *cell, bool checked);
    static void drawMark(QLabel *mark, bool checked);

    QWidget *cellForRow(platform::TableView *table, const platform::IndexPath &indexPath) override;

protected:
    bool isChosen(const platform::IndexPath &indexPath) const override { return isChecked(item(indexPath.row)); }
    void choose(const platform::IndexPath &indexPath) override;
    void unchoose(const platform::IndexPath &indexPath) override;

private:
    void showMark(int row, bool checked);
};
