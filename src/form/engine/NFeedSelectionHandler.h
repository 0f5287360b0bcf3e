#pragma once

#include "form/engine/SelectionHandler.h"
#include "site/NFeedSelectDataHolder.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <optional>

// The choice of a data-feed add-on field. Its REST shape follows the field's custom field
// type key ("requestTypeFieldsType"); every value also reaches the data-feed value map as a
// list of id texts, which the data-feed fields send when they ask for options. Ends by
// refreshing the fields that depend on this one, and nothing else.
//
// The record reports, by row: Multiple, a list of option records (or null); Single and
// ReadOnlySingle, one option record (or null); the two Columns rows, a list of id texts.
class NFeedSelectionHandler : public SelectionHandler {
public:
    enum class Row { Multiple, Single, ReadOnlySingle, ColumnsSingle, ColumnsMultiple };

    // field: the field's JSON as the form built it, with its "requestTypeFieldsType".
    NFeedSelectionHandler(Row row, const Capture &capture, const platform::Json &field);

    void selectedOptions(const std::optional<QList<NFeedSelectDataHolder>> &options);
    void selectedOption(const std::optional<NFeedSelectDataHolder> &option);
    void selectedIds(const QStringList &ids);
    void report(const platform::Json &value) override;

    static platform::Json optionRecordJson(const NFeedSelectDataHolder &option);
    static NFeedSelectDataHolder optionRecordFromJson(const platform::Json &record);

    // The feed's date texts, read in the POSIX form whatever the device's language: a
    // moment "dd/MM/yy h:mm AM" and a day "dd-MM-yy"; two-digit years fall within the 80
    // years before and the 20 after now.
    static std::optional<QDateTime> readFeedMoment(const QString &text, const QDateTime &now);
    static std::optional<QDate> readFeedDay(const QString &text, const QDateTime &now);
    // A moment as "yyyy-MM-dd'T'HH:mm:ss.SSS" followed by its offset as "+hhmm".
    static QString restMoment(const QDateTime &moment);

private:
    bool typeKeyHolds(const char *fragment) const;
    bool isStandard() const;
    bool isUser() const;
    bool isDateTime() const;
    void clear();
    void writeOneValue(const QString &v);

    Row row_;
    platform::Json field_;
};
