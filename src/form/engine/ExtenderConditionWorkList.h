#pragma once

#include "form/engine/ExtenderConditions.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

class FieldRecord;
class FieldRecordList;

// Keeps a cloud form's shown fields in step with their extender conditions while the
// customer fills it, judging only where a change can matter.
//
// The dependency index, read from the condition table, names for every target id the
// fields whose conditions read it. A change of one field judges its dependants; a field
// whose shown state changes is reset (it starts empty) and its own dependants are judged
// next, all through one list taken in form order until nothing changes, so the outcome is
// the same on every run. A reset that reports its emptied value back while the list runs
// only adds to the list. A record whose shown state would change back within one change
// ends its chain there: conditions that chase each other stop instead of cycling, and the
// other fields the change reaches are judged all the same. Each record changes at most once
// per change, so every change ends.
class ExtenderConditionWorkList {
public:
    using Table = ExtenderConditions::Table;

    // Reads the table and the form it is given; both must outlive the list.
    ExtenderConditionWorkList(const Table &table, FieldRecordList &stackView);

    // Once the form is complete: reads the table into the index and gives every
    // conditioned field its starting shown state, resetting nothing, so a default given to
    // a field that stays shown is kept.
    void start();
    // The form is being built again: nothing is judged until the next start.
    void stop();
    bool isStarted() const { return started_; }

    // fieldId's value, shown state or presence changed: its dependants are judged, and
    // theirs when their shown state changes. Nothing before start.
    void fieldChanged(const QString &fieldId);
    // A bundle row came or went (added, deleted, or the bundle's stand-in in its place): the
    // bundle's records are judged by the bundle's own conditions, and whatever reads the
    // bundle or one of its sub-fields is judged as on a change of those fields. Nothing
    // before start.
    void rowsChanged(const QString &bundleId, const QStringList &subFieldIds);
    // Every conditioned field judged again, resetting those that change (the index is read
    // from the table first).
    void judgeAll();

    // The fields judged by the latest change or start, in the order they were judged.
    const QStringList &judged() const { return judged_; }
    // The fields whose conditions read targetId, in form order.
    QStringList dependants(const QString &targetId) const;

    // How a record the conditions hide or show again is emptied: the form engine's one way,
    // which forgets its value whatever the record's reset reports. By default the reset alone.
    std::function<void(const std::shared_ptr<FieldRecord> &)> emptyRecord;

private:
    void buildIndex();
    void enqueue(const QString &fieldId);
    void enqueueDependants(const QString &targetId);
    void settle(bool resets);

    const Table &table_;
    FieldRecordList &stackView_;
    bool started_ = false;
    // Target id → the conditioned field ids that read it.
    QHash<QString, QStringList> dependantsByTarget_;
    // The fields waiting to be judged, by the form position of their first record.
    std::map<int, QString> pending_;
    QSet<QString> queued_;
    // Records whose shown state changed in the running change.
    QSet<const FieldRecord *> flipped_;
    QStringList judged_;
    bool settling_ = false;
};
