#pragma once

#include "form/engine/FieldViewMakers.h"
#include "form/fields/datafeed/NFeedColumnEntries.h"
#include "form/fields/datafeed/NFeedFieldRecord.h"
#include "site/MultiSingleSelectDataHolder.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ChoiceField;

// A data-feed SELECT field whose options have several columns: one picker per column,
// column 0 first, each a plain single-choice field ("isMultiple" false) or several-choice
// field (true or absent) of its own. A column offers the distinct texts of its column among
// the options matching the choices above it (the last earlier column with a choice
// narrows); once every column has a choice the field reports the ids the last column's
// choice stands for, else an empty list. A change in a column empties every column after
// it.
//
// Each reply rebuilds every column and drops every choice, but the first reply of a field
// rebuilt with the form, which chooses again what the field held before: the ids it
// reported, or a choice stopped short of the last column, which reports nothing and is
// kept as the ids of each column's entries (unsentChoice). A failed load drops the columns
// too (they were built for the form's values of an earlier load, and would offer options
// that no longer stand) and the row says so, with a way to ask again. A column's entries
// are built anew on every opening, from the choices above it as they are then. A chosen
// entry keeps its option ids beside it, so an id holding ", " is reported whole: the
// column's value of an entry is only its place in the column's list.
class NFeedMultiColumnsSingleSelectView : public NFeedFieldRecord {
    Q_OBJECT
public:
    // The most columns a field builds; any other count builds none.
    static constexpr int maxColumns = 50;

    explicit NFeedMultiColumnsSingleSelectView(const FieldViewMakers::Request &request);
    ~NFeedMultiColumnsSingleSelectView() override;

    bool multipleColumns() const { return multiple_; }
    // "nbColumns" when it is a whole number from 0 to maxColumns, else 0.
    int nbColumns() const { return nbColumns_; }
    // The column pickers of the newest reply (empty before the first one).
    const QList<std::shared_ptr<ChoiceField>> &columns() const { return columns_; }
    // The entries column offered when it was last opened.
    QList<NFeedColumnEntries::Entry> offered(int column) const { return offered_.value(column); }
    // The chosen entries per column, for the columns that have a choice.
    const QMap<int, QList<NFeedColumnEntries::Entry>> &selectedValues() const { return selectedValues_; }

    // The column's list, over the entries the choices above it leave.
    void openColumn(int column);
    // Whether the newest load failed: there are no columns, and the row offers to ask again.
    bool loadFailed() const { return loadFailed_; }
    // Asks again with the form's values of the failed load; nothing while a load runs.
    void loadAgain();

    void resetNFeedValues() override;
    void forgetKeptNFeedValue() override;
    void resetView() override;
    void requiredField(bool required) override;
    // While the last column has no choice: the chosen columns' ids, one list per column down
    // to the last chosen one (empty for a column without a choice), or null when no column
    // has one. Nothing while every column has a choice (its ids were reported) or the choice
    // held from before the form was rebuilt waits for the first reply.
    std::optional<platform::Json> unsentChoice() const override;
    // The description as plain text: every tag taken out.
    std::optional<QString> descriptionHtml() const override;
    QWidget *makeWidget() override;

signals:
    // The columns were built anew: a row on screen shows the new pickers.
    void columnsRebuilt();

protected:
    Request requestOptions(const std::optional<platform::Json> &values) override;
    void applyOptions(const NFeedOptionPage &page) override;
    void applyFailure() override;
    // The field opens nothing of its own: its columns open their lists.
    void presentOptions() override {}

public:
    // The reader of a reply: every option with an id and a non-empty "values" list, its
    // texts as its label (a text that is not a string stays null: no text in that column).
    static NFeedOptionPage readColumns(const platform::Json &reply);

private:
    std::shared_ptr<ChoiceField> makeColumn(int index);
    // The column's entries over the choices above it, as its list offers them.
    QList<MultiSingleSelectDataHolder> offer(int column);
    // Per column, the ids whose entries are chosen again; a column with none is skipped.
    void chooseAgain(const QList<QStringList> &kept);
    void columnChosen(int column);
    void resetColumnsFrom(int first);
    void report(bool always);

    platform::Json columnField_;
    bool multiple_ = true;
    int nbColumns_ = 0;
    QList<NFeedSelectDataHolder> options_;
    QList<std::shared_ptr<ChoiceField>> columns_;
    QMap<int, QList<NFeedColumnEntries::Entry>> offered_;
    QMap<int, QList<NFeedColumnEntries::Entry>> selectedValues_;
    QStringList ids_;
    QStringList reported_;
    std::optional<platform::Json> lastValues_;
    bool loadFailed_ = false;
    // What the field held before the form was rebuilt, per column as chooseAgain takes it,
    // until a reply takes it.
    std::optional<QList<QStringList>> kept_;
    // While columns are reset in turn, only the outermost change reports.
    int resetting_ = 0;
};
