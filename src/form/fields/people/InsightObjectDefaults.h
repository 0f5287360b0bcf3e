#pragma once

#include "form/fields/people/InsightRestApi.h"
#include "platform/core/Json.h"
#include "site/UserPickerDataHolder.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// What both asset-object fields read the same way: the Insight number their searches and
// default go by, the values their lists take as JSON null when absent, and the field's
// default objects, asked of the site once. A default that answers after the user changed
// the field stands for nothing the user still wants: it is dropped, as is a failure.
class InsightObjectDefaults : public QObject {
    Q_OBJECT
public:
    using Records = QList<UserPickerDataHolder>;
    using Arrived = std::function<void(const Records &objects)>;

    explicit InsightObjectDefaults(QObject *parent = nullptr) : QObject(parent) {}

    // The decimal text of the whole number "insight"."customFieldId"; empty for another value.
    static QString fieldIdOf(const platform::Json &field);
    // The search list's parameters for a field: its ids as the form gave them (null when
    // absent; "fieldConfigId" empty), the Insight entry as the list's "resourcePath" and the
    // parent's keys (null without a parent), so the list runs an Insight search.
    static platform::Json listParameters(const platform::Json &field, const QString &fieldId,
                                         const platform::Json &insightData, const std::optional<QString> &parentKeys);

    // Asks the site for the field's default objects; arrived hears them in the answer's order
    // (none for an answer of another shape) unless the field changed since or the call failed.
    void fetch(const QString &fieldId, const QString &requestTypeId, Arrived arrived);
    // The user changed the field: a default on its way is dropped.
    void fieldChanged() { ++changes_; }
    bool isFetching() const { return fetching_; }

signals:
    // The default's call settled, whether its objects were taken or not.
    void settled();

private:
    InsightRestApi api_;
    quint64 changes_ = 0;
    bool fetching_ = false;
};
