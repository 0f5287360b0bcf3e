#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

// Writes and reads moments in one pattern, one locale and one time zone, so a text written
// by a formatter reads back into the same moment with it. The pattern is Qt's, with one
// addition: "ZZ" at the very end stands for the numeric offset from UTC ("+0100"), which
// Qt's own patterns cannot write.
class DateFormatter {
public:
    DateFormatter(const QString &pattern, const QLocale &locale, const QTimeZone &timeZone);

    const QString &pattern() const { return pattern_; }
    const QLocale &locale() const { return locale_; }
    const QTimeZone &timeZone() const { return timeZone_; }

    QString string(const QDateTime &moment) const;
    // Nothing for a text that does not match the pattern whole.
    std::optional<QDateTime> date(const QString &text) const;

    // The moment of a wall time in a zone. A wall time the clocks skip (Cairo's midnight on
    // the day summer time starts, New York's 02:30 in March) is no moment at all to Qt,
    // whose moment of it is invalid and written as nothing: it gives the first moment after
    // the gap, on the same day, with the offset of then.
    static QDateTime moment(const QDate &day, const QTime &time, const QTimeZone &timeZone);

    // "+0100", "-0530", "+0000": the offset of the zone at that moment.
    static QString numericOffset(const QDateTime &moment, const QTimeZone &timeZone);

private:
    QString pattern_;
    QLocale locale_;
    QTimeZone timeZone_;
};
