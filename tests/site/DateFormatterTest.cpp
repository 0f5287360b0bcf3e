#include "site/DateFormatter.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Offsets the sites write, and texts that only look like them: a text read as a moment
// always gives one that can be compared and written, never an invalid one.
TEST(DateFormatterTest, ReadsNumericOffsetsAndRefusesThoseOfNoZone)
{
    const DateFormatter format(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzzZZ"), QLocale::c(), QTimeZone::utc());
    struct Case {
        const char *text;
        std::optional<int> offsetSeconds;
    };
    const Case cases[] = {
        {"2026-01-05T09:30:00.000+0100", 3600},
        {"2026-01-05T09:30:00.000-0530", -19800},
        {"2026-01-05T09:30:00.000+0000", 0},
        {"2026-01-05T09:30:00.000+1400", 50400},
        {"2026-01-05T09:30:00.000+9959", std::nullopt},
        {"2026-01-05T09:30:00.000+1500", std::nullopt},
        {"2026-01-05T09:30:00.000+0175", std::nullopt},
        {"2026-01-05T09:30:00.000+ 1 0", std::nullopt},
        {"2026-01-05T09:30:00.000+-100", std::nullopt},
        {"2026-01-05T09:30:00.000", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<QDateTime> moment = format.date(QString::fromLatin1(c.text));
        ASSERT_EQ(moment.has_value(), c.offsetSeconds.has_value());
        if (moment) {
            EXPECT_TRUE(moment->isValid());
            EXPECT_EQ(moment->offsetFromUtc(), *c.offsetSeconds);
            EXPECT_EQ(format.date(format.string(*moment)), moment);
        }
    }
}

// Wall times the clocks skip or pass twice, in the field's zone: each reads and writes as
// the day or time it names (a skipped one as the first time after the gap), never as an
// invalid moment written as nothing.
TEST(DateFormatterTest, WallTimesTheClocksSkipOrRepeatGiveAMoment)
{
    struct Case {
        const char *zone;
        const char *pattern;
        const char *text;
        const char *written;
    };
    const Case cases[] = {
        {"Africa/Cairo", "yyyy-MM-dd", "2026-04-24", "2026-04-24"},
        {"America/Santiago", "yyyy-MM-dd", "2026-09-06", "2026-09-06"},
        {"America/New_York", "yyyy-MM-dd'T'HH:mm", "2026-03-08T02:30", "2026-03-08T03:00"},
        {"America/New_York", "yyyy-MM-dd'T'HH:mm", "2026-11-01T01:30", "2026-11-01T01:30"},
        {"Europe/Berlin", "yyyy-MM-dd'T'HH:mm", "2026-03-29T02:00", "2026-03-29T03:00"},
        {"Europe/Berlin", "yyyy-MM-dd'T'HH:mm", "2026-10-25T02:30", "2026-10-25T02:30"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.text);
        const DateFormatter format(QString::fromLatin1(c.pattern), QLocale::c(), QTimeZone(QByteArray(c.zone)));
        const std::optional<QDateTime> moment = format.date(QString::fromLatin1(c.text));
        ASSERT_TRUE(moment.has_value());
        EXPECT_TRUE(moment->isValid());
        EXPECT_EQ(format.string(*moment), QString::fromLatin1(c.written));
    }
    // The moment of the day's skipped midnight, and of New York's skipped 02:30 with the
    // offset after the gap.
    const QTimeZone cairo(QByteArray("Africa/Cairo"));
    const QDateTime midnight = DateFormatter::moment(QDate(2026, 4, 24), QTime(0, 0), cairo);
    ASSERT_TRUE(midnight.isValid());
    EXPECT_EQ(midnight.toTimeZone(cairo).date(), QDate(2026, 4, 24));
    const QTimeZone newYork(QByteArray("America/New_York"));
    const DateFormatter withOffset(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzzZZ"), QLocale::c(), newYork);
    EXPECT_EQ(withOffset.string(DateFormatter::moment(QDate(2026, 3, 8), QTime(2, 30), newYork)),
              QStringLiteral("2026-03-08T03:00:00.000-0400"));
}

} // namespace
