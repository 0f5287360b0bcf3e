#include "form/engine/FieldRecordList.h"

#include "platform/core/Json.h"
#include "platform/ui/TableView.h"

#include <QWidget>

#include <algorithm>

using platform::IndexPath;
using platform::Json;

FieldRecordList::FieldRecordList(QObject *parent) : QObject(parent) {}

FieldRecordList::~FieldRecordList()
{
    if (table_ && table_->dataSource() == this) {
        table_->setDataSource(nullptr);
        table_->setDelegate(nullptr);
    }
}

void FieldRecordList::setTableView(platform::TableView *table)
{
    if (table_ && table_->dataSource() == this) {
        table_->setDataSource(nullptr);
        table_->setDelegate(nullptr);
    }
    table_ = table;
    if (table_) {
        table_->setDataSource(this);
        table_->setDelegate(this);
        table_->reloadData();
    }
}

void FieldRecordList::watch(FieldRecord *record)
{
    connect(record, &FieldRecord::hiddenChanged, this, [this, record] { hiddenChanged(record); });
    // The row is measured again with its widget kept, so a field that grows while the user
    // types keeps its focus and caret.
    connect(record, &FieldRecord::layoutChanged, this, [this, record] {
        if (table_ && rowOf(record) >= 0)
            table_->updateRowHeights();
    });
}

void FieldRecordList::append(const Record &record)
{
    if (!record)
        return;
    records_.append(record);
    watch(record.get());
    indexAppended(*record, int(records_.size()) - 1);
    if (!record->isHidden()) {
        rows_.push_back(int(records_.size()) - 1);
        if (table_)
            table_->insertRows({IndexPath{0, int(rows_.size()) - 1}});
    }
    emit rowsChanged();
}

void FieldRecordList::append(const QList<Record> &records)
{
    QList<IndexPath> inserted;
    for (const Record &record : records) {
        if (!record)
            continue;
        records_.append(record);
        watch(record.get());
        indexAppended(*record, int(records_.size()) - 1);
        if (!record->isHidden()) {
            rows_.push_back(int(records_.size()) - 1);
            inserted.append(IndexPath{0, int(rows_.size()) - 1});
        }
    }
    if (table_ && !inserted.isEmpty())
        table_->insertRows(inserted);
    emit rowsChanged();
}

void FieldRecordList::insert(int position, const Record &record)
{
    if (!record)
        return;
    position = std::clamp(position, 0, int(records_.size()));
    if (position == records_.size()) {
        append(record);
        return;
    }
    records_.insert(position, record);
    watch(record.get());
    indexDirty_ = true;
    rebuildRows();
    if (table_ && !record->isHidden())
        table_->insertRows({IndexPath{0, rowOf(record.get())}});
    emit rowsChanged();
}

void FieldRecordList::remove(const Record &record)
{
    const int position = indexOf(record.get());
    if (position < 0)
        return;
    const int row = rowOf(record.get());
    disconnect(record.get(), nullptr, this, nullptr);
    records_.removeAt(position);
    indexDirty_ = true;
    rebuildRows();
    if (table_ && row >= 0)
        table_->deleteRows({IndexPath{0, row}});
    emit rowsChanged();
}

void FieldRecordList::clear()
{
    for (const Record &record : std::as_const(records_))
        disconnect(record.get(), nullptr, this, nullptr);
    records_.clear();
    rows_.clear();
    byId_.clear();
    indexDirty_ = false;
    if (table_)
        table_->reloadData();
    emit cleared();
    emit rowsChanged();
}

int FieldRecordList::indexOf(const FieldRecord *record) const
{
    for (int i = 0; i < records_.size(); ++i)
        if (records_.at(i).get() == record)
            return i;
    return -1;
}

void FieldRecordList::indexAppended(const FieldRecord &record, int position)
{
    // A dirty index is rebuilt whole at the next look-up.
    if (!indexDirty_ && !record.id().isEmpty())
        byId_[record.id()].append(position);
}

void FieldRecordList::rebuildIndex() const
{
    byId_.clear();
    for (int i = 0; i < records_.size(); ++i) {
        const QString id = records_.at(i)->id();
        if (!id.isEmpty())
            byId_[id].append(i);
    }
    indexDirty_ = false;
}

FieldRecordList::Record FieldRecordList::find(const QString &id) const
{
    if (id.isEmpty())
        return {};
    if (indexDirty_)
        rebuildIndex();
    const auto it = byId_.constFind(id);
    return it == byId_.constEnd() || it->isEmpty() ? Record() : records_.at(it->first());
}

QList<FieldRecordList::Record> FieldRecordList::findAll(const QString &id) const
{
    QList<Record> found;
    if (id.isEmpty())
        return found;
    if (indexDirty_)
        rebuildIndex();
    for (const int position : byId_.value(id))
        found.append(records_.at(position));
    return found;
}

int FieldRecordList::firstPositionOf(const QString &id) const
{
    if (id.isEmpty())
        return -1;
    if (indexDirty_)
        rebuildIndex();
    const auto it = byId_.constFind(id);
    return it == byId_.constEnd() || it->isEmpty() ? -1 : it->first();
}

FieldRecordList::Record FieldRecordList::fieldView(const QString &id) const
{
    if (Record found = find(id))
        return found;
    return std::make_shared<FieldRecord>();
}

FieldRecordList::Record FieldRecordList::fieldView(const Json &id) const
{
    return fieldView(id.isString() ? id.stringValue() : QString());
}

void FieldRecordList::rebuildRows()
{
    rows_.clear();
    for (int i = 0; i < records_.size(); ++i)
        if (!records_.at(i)->isHidden())
            rows_.push_back(i);
}

FieldRecordList::Record FieldRecordList::recordAtRow(int row) const
{
    if (row < 0 || row >= int(rows_.size()))
        return {};
    return records_.at(rows_.at(size_t(row)));
}

int FieldRecordList::rowOf(const FieldRecord *record) const
{
    const int position = indexOf(record);
    if (position < 0)
        return -1;
    const auto it = std::lower_bound(rows_.begin(), rows_.end(), position);
    return it != rows_.end() && *it == position ? int(it - rows_.begin()) : -1;
}

void FieldRecordList::hiddenChanged(FieldRecord *record)
{
    const int before = rowOf(record);
    rebuildRows();
    const int after = rowOf(record);
    if (table_) {
        if (before >= 0 && after < 0)
            table_->deleteRows({IndexPath{0, before}});
        else if (before < 0 && after >= 0)
            table_->insertRows({IndexPath{0, after}});
    }
    emit rowsChanged();
}

int FieldRecordList::numberOfRows(platform::TableView *table, int section)
{
    Q_UNUSED(table)
    return section == 0 ? rowCount() : 0;
}

QWidget *FieldRecordList::cellForRow(platform::TableView *table, const IndexPath &indexPath)
{
    Q_UNUSED(table)
    const Record record = recordAtRow(indexPath.row);
    return record ? record->makeWidget() : new QWidget;
}
