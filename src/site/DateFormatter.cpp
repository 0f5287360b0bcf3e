#include "site/DateFormatter.h"

#include <algorithm>

namespace {
const QString kOffsetLetters = QStringLiteral("ZZ");
} // namespace

DateFormatter::DateFormatter(const QString &pattern, const QLocale &locale, const QTimeZone &timeZone)
    : pattern_(pattern), locale_(locale), timeZone_(timeZone.isValid() ? timeZone : QTimeZone::utc())
{
}

QDateTime DateFormatter::moment(const QDate &day, const QTime &time, const QTimeZone &timeZone)
{
    const QDateTime wall(day, time, timeZone);
    if (wall.isValid() || !day.isValid() || !time.isValid())
        return wall;
    // Gaps begin and end on whole minutes and last a few hours at the most.
    const QTime minute(time.hour(), time.minute());
    for (int step = 1; step <= 24 * 60; ++step) {
        const QTime next = minute.addSecs(step * 60);
        const QDateTime later(next < minute ? day.addDays(1) : day, next, timeZone);
        if (later.isValid())
            return later;
    }
    return wall;
}

QString DateFormatter::numericOffset(const QDateTime &moment, const QTimeZone &timeZone)
{
    const int seconds = timeZone.offsetFromUtc(moment);
    const int minutes = std::abs(seconds) / 60;
    return QStringLiteral("%1%2%3")
        .arg(seconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString DateFormatter::string(const QDateTime &moment) const
{
    const QDateTime local = moment.toTimeZone(timeZone_);
    if (pattern_.endsWith(kOffsetLetters)) {
        const QString head = pattern_.chopped(kOffsetLetters.size());
        return locale_.toString(local, head) + numericOffset(moment, timeZone_);
    }
    return locale_.toString(local, pattern_);
}

std::optional<QDateTime> DateFormatter::date(const QString &text) const
{
    if (text.isEmpty())
        return std::nullopt;
    QString head = pattern_;
    QString body = text;
    std::optional<int> offsetSeconds;
    if (pattern_.endsWith(kOffsetLetters)) {
        head.chop(kOffsetLetters.size());
        if (text.size() < 5)
            return std::nullopt;
        const QString offset = text.right(5);
        bool hoursOk = false, minutesOk = false;
        const int hours = offset.mid(1, 2).toInt(&hoursOk);
        const int minutes = offset.mid(3, 2).toInt(&minutesOk);
        const bool digits = std::all_of(offset.begin() + 1, offset.end(), [](QChar c) { return c.isDigit() && c.unicode() < 0x80; });
        if ((offset[0] != QLatin1Char('+') && offset[0] != QLatin1Char('-')) || !digits || !hoursOk || !minutesOk
            || minutes > 59)
            return std::nullopt;
        offsetSeconds = (offset[0] == QLatin1Char('-') ? -1 : 1) * (hours * 3600 + minutes * 60);
        // "+9959" reads as digits but is no offset of any zone: the moment would be invalid.
        if (!QTimeZone(*offsetSeconds).isValid())
            return std::nullopt;
        body.chop(5);
    }
    // Qt reads the fields in the machine's zone, and moves a wall time that zone skips; read
    // as UTC they stay as written. The wall time is then placed in our zone.
    QDateTime read = locale_.toDateTime(body + QStringLiteral(" UTC"), head + QStringLiteral(" t"));
    if (!read.isValid())
        read = locale_.toDateTime(body, head);
    if (!read.isValid())
        return std::nullopt;
    if (offsetSeconds)
        return QDateTime(read.date(), read.time(), QTimeZone(*offsetSeconds));
    return moment(read.date(), read.time(), timeZone_);
}
