#include "form/engine/ExtenderConditionWorkList.h"

#include "form/engine/FieldRecord.h"
#include "form/engine/FieldRecordList.h"

#include <algorithm>

ExtenderConditionWorkList::ExtenderConditionWorkList(const Table &table, FieldRecordList &stackView)
    : table_(table), stackView_(stackView)
{
}

void ExtenderConditionWorkList::buildIndex()
{
    dependantsByTarget_.clear();
    for (auto it = table_.cbegin(); it != table_.cend(); ++it) {
        for (const QString &target : ExtenderConditions::targetIds(it.value()))
            dependantsByTarget_[target].append(it.key());
    }
}

void ExtenderConditionWorkList::start()
{
    buildIndex();
    started_ = true;
    judged_.clear();
    for (auto it = table_.cbegin(); it != table_.cend(); ++it)
        enqueue(it.key());
    settle(false);
}

void ExtenderConditionWorkList::stop()
{
    started_ = false;
    dependantsByTarget_.clear();
    pending_.clear();
    queued_.clear();
    judged_.clear();
}

void ExtenderConditionWorkList::judgeAll()
{
    buildIndex();
    if (!settling_)
        judged_.clear();
    for (auto it = table_.cbegin(); it != table_.cend(); ++it)
        enqueue(it.key());
    settle(true);
}

void ExtenderConditionWorkList::fieldChanged(const QString &fieldId)
{
    if (!started_)
        return;
    if (!settling_)
        judged_.clear();
    enqueueDependants(fieldId);
    settle(true);
}

void ExtenderConditionWorkList::rowsChanged(const QString &bundleId, const QStringList &subFieldIds)
{
    if (!started_)
        return;
    if (!settling_)
        judged_.clear();
    // A record without conditions of its own keeps the state it was given.
    if (table_.contains(bundleId))
        enqueue(bundleId);
    enqueueDependants(bundleId);
    for (const QString &subFieldId : subFieldIds)
        enqueueDependants(subFieldId);
    settle(true);
}

QStringList ExtenderConditionWorkList::dependants(const QString &targetId) const
{
    QStringList ids = dependantsByTarget_.value(targetId);
    std::stable_sort(ids.begin(), ids.end(), [this](const QString &a, const QString &b) {
        return stackView_.firstPositionOf(a) < stackView_.firstPositionOf(b);
    });
    return ids;
}

void ExtenderConditionWorkList::enqueue(const QString &fieldId)
{
    // A field no record carries has nothing to show or hide.
    const int position = stackView_.firstPositionOf(fieldId);
    if (position < 0 || queued_.contains(fieldId))
        return;
    queued_.insert(fieldId);
    pending_.emplace(position, fieldId);
}

void ExtenderConditionWorkList::enqueueDependants(const QString &targetId)
{
    const auto it = dependantsByTarget_.constFind(targetId);
    if (it == dependantsByTarget_.constEnd())
        return;
    for (const QString &fieldId : *it)
        enqueue(fieldId);
}

void ExtenderConditionWorkList::settle(bool resets)
{
    // A reset reporting its emptied value lands here while the list runs: what it queued
    // is taken by the running list.
    if (settling_)
        return;
    settling_ = true;
    flipped_.clear();
    while (!pending_.empty()) {
        const QString fieldId = pending_.begin()->second;
        pending_.erase(pending_.begin());
        queued_.remove(fieldId);
        judged_.append(fieldId);

        const std::optional<QList<platform::Json>> groups = table_.value(fieldId);
        bool changed = false;
        // Every record of the id, each judged against the form as it then is.
        for (const FieldRecordList::Record &record : stackView_.findAll(fieldId)) {
            const bool hidden = ExtenderConditions::isHiddenByExtenderConditions(groups, stackView_);
            // A record that already changed in this change would change back: the chain that
            // led here repeats, so it ends with this record, which keeps its state and tells
            // no dependants. Fields queued by other chains are still judged.
            if (hidden == record->isHidden() || flipped_.contains(record.get()))
                continue;
            flipped_.insert(record.get());
            record->setHidden(hidden);
            changed = true;
            if (resets) {
                if (emptyRecord)
                    emptyRecord(record);
                else
                    record->resetView();
            }
        }
        if (changed)
            enqueueDependants(fieldId);
    }
    settling_ = false;
}
