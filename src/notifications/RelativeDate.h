#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

struct NotificationDataHolder;

// The date of a notification as the companion sends it, read as a moment and said relative
// to now in the interface language ("an hour ago", "vor 1 Stunde").
class RelativeDate {
public:
    RelativeDate() = delete;

    // A text is ISO 8601, in local time unless it names its offset.
    static std::optional<QDateTime> fromText(const QString &text);
    // Above 10^11 the number counts milliseconds since 1970, else seconds (a seconds value
    // that large would lie thousands of years ahead).
    static QDateTime fromNumber(qint64 value);
    // The record's date, the text form first; none when it has none or it cannot be read.
    static std::optional<QDateTime> of(const NotificationDataHolder &record);

    // The moment relative to now, in language (a code such as "de", "zh-Hans", "nl-NL").
    static QString format(const QDateTime &moment, const QDateTime &now, const QString &language);
    // The interface language as the start-up choice stored it ("currentLanguage"), "en"
    // when none is stored.
    static QString interfaceLanguage();
};
