#pragma once

#include "form/engine/FieldRecord.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

namespace platform {
class Json;
} // namespace platform

// The form in order: one record per field or bundle row, and the rows a list shows, which
// are the records that are not hidden. A field is found by id through an index, so a rule
// or a condition that looks a field up costs the same on a form of 300 fields as on one of
// three. Shown by a platform TableView, which builds widgets only for the rows on screen.
class FieldRecordList : public QObject, public platform::TableViewDataSource, public platform::TableViewDelegate {
    Q_OBJECT
public:
    using Record = std::shared_ptr<FieldRecord>;

    explicit FieldRecordList(QObject *parent = nullptr);
    ~FieldRecordList() override;

    // The list that shows the rows; none to show nowhere. Not owned.
    void setTableView(platform::TableView *table);
    platform::TableView *tableView() const { return table_; }

    void append(const Record &record);
    // A whole form at once: the list is told once, not once per record.
    void append(const QList<Record> &records);
    void insert(int position, const Record &record);
    void remove(const Record &record);
    void clear();

    int count() const { return int(records_.size()); }
    const QList<Record> &records() const { return records_; }
    Record at(int position) const { return records_.value(position); }
    int indexOf(const FieldRecord *record) const;

    // The first record that carries id, else none. An empty id names no field.
    Record find(const QString &id) const;
    // Every record that carries id, in form order.
    QList<Record> findAll(const QString &id) const;
    // The place in the form of the first record that carries id; -1 when none does.
    int firstPositionOf(const QString &id) const;
    // The first record that carries id; otherwise a record in no list, which ignores
    // everything it is sent. Never none.
    Record fieldView(const QString &id) const;
    // The same for an id read from JSON: only a non-empty text names a field.
    Record fieldView(const platform::Json &id) const;

    // The shown rows: the records that are not hidden, in form order.
    int rowCount() const { return int(rows_.size()); }
    Record recordAtRow(int row) const;
    int rowOf(const FieldRecord *record) const;

    // ---- TableViewDataSource / TableViewDelegate ----
    int numberOfRows(platform::TableView *table, int section) override;
    QWidget *cellForRow(platform::TableView *table, const platform::IndexPath &indexPath) override;

signals:
    void rowsChanged();
    // Every record left: the form is about to be built again.
    void cleared();

private:
    void watch(FieldRecord *record);
    void rebuildRows();
    void rebuildIndex() const;
    void indexAppended(const FieldRecord &record, int position);
    void hiddenChanged(FieldRecord *record);

    QList<Record> records_;
    // Positions in records_ of the shown rows.
    std::vector<int> rows_;
    // Places in records_ of the records of each id, ascending.
    mutable QHash<QString, QList<int>> byId_;
    mutable bool indexDirty_ = false;
    QPointer<platform::TableView> table_;
};
