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

} // namespace
