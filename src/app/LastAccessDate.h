#pragma once

#include <QDateTime>

#include <optional>

namespace platform {
class Clock;
class UserDefaults;
}

// The moment of the last daily check, kept under the user default "lastAccessDate".
// "Today" is the calendar day of the clock's now in the device's time zone.
class LastAccessDate {
public:
    LastAccessDate() = delete;

    static QString key() { return QStringLiteral("lastAccessDate"); }

    // The stored date; nothing when the key is absent or holds no date.
    static std::optional<QDateTime> get(const platform::UserDefaults &defaults);
    // Nothing does nothing. A date is stored; when the date it replaces was of another
    // day than today, the key is removed again ("remove Persistent Domain").
    static void set(platform::UserDefaults &defaults, const platform::Clock &clock,
                    const std::optional<QDateTime> &date);
    static bool isToday(const QDateTime &date, const platform::Clock &clock);
};
