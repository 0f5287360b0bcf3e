/*
 * Checks, without any network, how a history answer becomes a NotificationPage and how the date of
 * a row is read and worded. NotificationPage::parse sorts an answer into rows, an error or
 * nothing, and puts a row's date into one of two fields by its JSON type. RelativeDate then turns
 * either field into a moment, and format words the distance from a given now in a given language.
 */
#include "notifications/NotificationPage.h"
#include "notifications/RelativeDate.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using platform::Json;

TEST(NotificationPageTest, ReadsEachKeyOnlyInItsOwnType)
{
    // The second row gives several keys the wrong type on purpose: such a value is dropped and not
    // converted, and the rest of the row is still read. A text date goes to notificationCloudDate
    // and a number to notificationDate.
    const Json answer = Json::parse(R"([
        {"notificationTitle":"T","issueKey":"SD-1","notificationMessage":"M","notificationId":5,
         "actionMakerAvatarUrl":"https://a/b.png","editedPropertyId":9,"notificationDate":"2026-01-01T10:00:00","portalId":0},
        {"notificationTitle":3,"issueKey":12,"notificationId":"5","notificationDate":1767261600000,"portalId":7}
    ])");
    const NotificationPage page = NotificationPage::parse(answer, true);
    ASSERT_EQ(page.kind, NotificationPage::Kind::Rows);
    ASSERT_EQ(page.rows.size(), 2);
    const NotificationDataHolder &a = page.rows.at(0);
    EXPECT_EQ(a.issueKey, QStringLiteral("SD-1"));
    EXPECT_EQ(a.notificationId, 5);
    EXPECT_EQ(a.notificationCloudDate, QStringLiteral("2026-01-01T10:00:00"));
    EXPECT_FALSE(a.notificationDate);
    EXPECT_FALSE(a.portalId) << "portal 0 is no portal";
    const NotificationDataHolder &b = page.rows.at(1);
    EXPECT_FALSE(b.notificationTitle);
    EXPECT_FALSE(b.issueKey) << "a number is no request key";
    EXPECT_FALSE(b.notificationId);
    EXPECT_EQ(b.notificationDate, 1767261600000LL);
    EXPECT_FALSE(b.notificationCloudDate);
    EXPECT_EQ(b.portalId, 7);
}

TEST(NotificationPageTest, TellsErrorsAndEmptyAnswersApart)
{
    struct Case {
        const char *json;
        bool first;
        NotificationPage::Kind kind;
    };
    // The flag says whether this is the first page. The same error object is an Error there but
    // Empty on a later page, and an error that is not a text counts as Empty even on the first.
    for (const Case &c : {Case{R"({"error":"Not allowed"})", true, NotificationPage::Kind::Error},
                          Case{R"({"error":"Not allowed"})", false, NotificationPage::Kind::Empty},
                          Case{R"({"error":3})", true, NotificationPage::Kind::Empty},
                          Case{"[]", true, NotificationPage::Kind::Empty}, Case{"null", true, NotificationPage::Kind::Empty},
                          Case{R"("text")", false, NotificationPage::Kind::Empty}}) {
        SCOPED_TRACE(c.json);
        const NotificationPage page = NotificationPage::parse(Json::parse(c.json), c.first);
        EXPECT_EQ(page.kind, c.kind);
        EXPECT_TRUE(page.rows.isEmpty());
    }
    EXPECT_EQ(NotificationPage::parse(Json::parse(R"({"error":"Not allowed"})"), true).errorText, QStringLiteral("Not allowed"));
}

TEST(RelativeDateTest, ReadsTextsAndBothUnitsOfNumbers)
{
    const QDateTime moment(QDate(2026, 1, 1), QTime(10, 0), Qt::UTC);
    // The unit is told from the size alone: this moment is 1767261600 in seconds, below 10^11, and
    // 1767261600000 in milliseconds, above it.
    EXPECT_EQ(RelativeDate::fromNumber(moment.toMSecsSinceEpoch()), moment) << "milliseconds above 10^11";
    EXPECT_EQ(RelativeDate::fromNumber(moment.toSecsSinceEpoch()), moment) << "seconds below";
    EXPECT_EQ(RelativeDate::fromText(QStringLiteral("2026-01-01T10:00:00Z")), moment);
    // QDateTime compares moments and not offsets, so 11:00 at +01:00 equals 10:00 UTC.
    EXPECT_EQ(RelativeDate::fromText(QStringLiteral("2026-01-01T11:00:00.000+01:00")), moment);
    const std::optional<QDateTime> local = RelativeDate::fromText(QStringLiteral("2026-01-01 10:00:00"));
    ASSERT_TRUE(local);
    EXPECT_EQ(local->timeSpec(), Qt::LocalTime) << "a text without offset is local time";
    // The last text has the right shape but an impossible month, day and hour, so matching the
    // pattern is not enough.
    for (const char *bad : {"", "yesterday", "2026-13-45T99:00:00"})
        EXPECT_FALSE(RelativeDate::fromText(QString::fromLatin1(bad))) << bad;
    // Both dates are set here, and the number alone would be readable; the text takes precedence
    // and there is no fallback.
    NotificationDataHolder unreadable;
    unreadable.notificationCloudDate = QStringLiteral("soon");
    unreadable.notificationDate = moment.toSecsSinceEpoch();
    EXPECT_FALSE(RelativeDate::of(unreadable)) << "an unreadable text is no date, whatever else the record holds";
}

TEST(RelativeDateTest, SaysTheDistanceInTheLanguage)
{
    // A fixed now is passed in, so the expected texts do not depend on the clock.
    const QDateTime now(QDate(2026, 1, 10), QTime(12, 0), Qt::UTC);
    struct Case {
        qint64 secondsAgo;
        const char *language;
        const char *text;
    };
    // The language code may be in capitals or carry a region, as "DE" and "nl-NL" do. The largest
    // unit that fits is named: 3 * 86400 seconds give 3 days, not 72 hours.
    for (const Case &c : {Case{3600, "en", "1 hour ago"}, Case{3600, "DE", "vor 1 Stunde"}, Case{120, "en", "2 minutes ago"},
                          Case{3 * 86400, "en", "3 days ago"}, Case{2 * 3600, "nl-NL", "2 uur geleden"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RelativeDate::format(now.addSecs(-c.secondsAgo), now, QString::fromLatin1(c.language)),
                  QString::fromUtf8(c.text));
    }
    EXPECT_FALSE(RelativeDate::format(now.addSecs(-3600), now, QStringLiteral("zh-Hans")).isEmpty());
}
