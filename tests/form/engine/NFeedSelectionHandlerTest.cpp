#include "HandlerFixture.h"

#include "form/engine/NFeedSelectionHandler.h"

#include <QLocale>
#include <QRegularExpression>

using platform::Json;

namespace {

const char *const standardKey = "com.valiantys.jira.plugins.sqlfeed:nfeed-standard-customfield-type";
const char *const userKey = "com.valiantys.jira.plugins.sqlfeed.user.customfield.type";
const char *const dateTimeKey = "com.valiantys.jira.plugins.sqlfeed:nfeed-datetime-customfield-type";

class NFeedSelectionHandlerTest : public HandlerFixture {
protected:
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        HandlerFixture::TearDown();
    }

    static Json typed(const char *key)
    {
        Json field = Json::object();
        if (key)
            field.set("requestTypeFieldsType", Json(key));
        return field;
    }
};

TEST_F(NFeedSelectionHandlerTest, ChoicesTakeTheShapeOfTheirTypeKey)
{
    struct Case {
        const char *kind;
        const char *key;
        const char *report;
        std::vector<const char *> entries; // REST, web form, kept, data feed
    };
    const QList<Case> cases{
        {"nFeedmultiSelect", standardKey, R"([{"id":"10"},{"singleLabel":"no id"},{"id":"11"}])",
         {R"(["10","11"])", R"(["10","11"])", R"([{"id":"10"},{"singleLabel":"no id"},{"id":"11"}])", R"(["10","11"])"}},
        {"readonly", nullptr, R"([{"id":"10"},{"id":"11"}])",
         {R"([{"name":"10"},{"name":"11"}])", R"(["10","11"])", R"([{"id":"10"},{"id":"11"}])", R"(["10","11"])"}},
        {"nFeedMultiSelectPicker", userKey, R"([{"id":"u1","label":["Ann","ann@x"]}])",
         {R"([{"name":"u1"}])", R"(["u1"])", R"([{"id":"u1","label":["Ann","ann@x"]}])", R"(["u1"])"}},
        {"nFeedsingleSelect", standardKey, R"({"id":"10"})", {R"(["10"])", R"(["10"])", R"({"id":"10"})", R"(["10"])"}},
        {"nFeedSingleSelectPicker", userKey, R"({"id":"u1"})",
         {R"([{"name":"u1"}])", R"("u1")", R"({"id":"u1"})", R"(["u1"])"}},
        {"nFeedsingleSelect", "something.else", R"({"id":"10"})", {R"("10")", R"("10")", R"({"id":"10"})", R"(["10"])"}},
        {"readonlysingleselect", standardKey, R"({"id":"10"})", {R"(["10"])", R"(["10"])", R"({"id":"10"})", R"(["10"])"}},
        {"readonlysingleselect", userKey, R"({"id":"u1"})", {R"([{"name":"u1"}])", R"("u1")", R"({"id":"u1"})", R"(["u1"])"}},
        {"readonlysingleselect", nullptr, R"({"id":"05-03-24"})",
         {R"("2024-03-05")", R"("05/Mar/2024")", R"({"id":"05-03-24"})", R"(["05-03-24"])"}},
        {"readonlysingleselect", nullptr, R"({"id":"ABC-1"})", {R"("ABC-1")", R"("ABC-1")", R"({"id":"ABC-1"})", R"(["ABC-1"])"}},
        {"readonlysingleselect", dateTimeKey, R"({"id":"not a moment"})",
         {R"("not a moment")", R"("not a moment")", R"({"id":"not a moment"})", R"(["not a moment"])"}},
        {"nFeedColumnsSingleSelect", nullptr, R"(["10","11"])",
         {R"([{"name":"10"}])", R"(["10","11"])", R"(["10","11"])", R"(["10","11"])"}},
        {"nFeedColumnsSingleSelect", standardKey, R"(["10"])", {R"(["10"])", R"(["10"])", R"(["10"])", R"(["10"])"}},
        {"nFeedColumnsMultiSelect", nullptr, R"(["10","11"])",
         {R"([{"name":"10"},{"name":"11"}])", R"([["10","11"]])", R"(["10","11"])", R"(["10","11"])"}},
        {"nFeedColumnsMultiSelect", standardKey, R"(["10","11"])",
         {R"(["10","11"])", R"(["10","11"])", R"(["10","11"])", R"(["10","11"])"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + (c.key ? c.key : "no key") + " " + c.report);
        const QString id = u"customfield_"_t + QString::number(engine.stackView->count());
        auto record = field(QString::fromUtf8(c.kind), id, false, nullptr, typed(c.key));
        record->setValue(parsed(c.report));
        EXPECT_EQ(entries(id), list(c.entries));
        // Refreshed at once; the rules and the extender conditions are not this field's.
        EXPECT_EQ(refreshTimes(id), QList<qint64>({0}));
        EXPECT_TRUE(engine.rulesCalls.isEmpty());
        EXPECT_EQ(engine.extenderConditionRuns, 0);
    }
}

TEST_F(NFeedSelectionHandlerTest, ClearingEmptiesTheFourMapsAndRefreshes)
{
    const QList<std::pair<const char *, Json>> cases{
        {"nFeedmultiSelect", Json::array()},        {"nFeedMultiSelectPicker", Json()},
        {"nFeedsingleSelect", Json()},              {"readonlysingleselect", parsed(R"({"singleLabel":"no id"})")},
        {"nFeedColumnsSingleSelect", Json::array()}, {"nFeedColumnsMultiSelect", Json::array()},
    };
    for (const auto &[kind, empty] : cases) {
        SCOPED_TRACE(kind);
        engine.refreshes.clear();
        const QString id = u"customfield_"_t + QString::number(engine.stackView->count());
        auto record = field(QString::fromUtf8(kind), id, false, nullptr, typed(standardKey));
        const bool columns = QString::fromUtf8(kind).contains(u"Columns"_t);
        const bool many = columns || QString::fromUtf8(kind).contains(u"ulti"_t);
        record->setValue(columns ? parsed(R"(["10"])") : many ? parsed(R"([{"id":"10"}])") : parsed(R"({"id":"10"})"));
        ASSERT_NE(rest(id), u"-"_t);
        record->setValue(empty);
        EXPECT_EQ(entries(id), list({"-", "-", "-", "-"}));
        EXPECT_EQ(refreshTimes(id), QList<qint64>({0, 0}));
    }
}

TEST_F(NFeedSelectionHandlerTest, FeedMomentsAreReadInThePosixFormWhateverTheDeviceLanguage)
{
    for (const QLocale &device : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany)}) {
        SCOPED_TRACE(device.name().toStdString());
        QLocale::setDefault(device);
        const QString id = u"customfield_"_t + QString::number(engine.stackView->count());
        auto record = field(u"readonlysingleselect"_t, id, false, nullptr, typed(dateTimeKey));
        record->setValue(parsed(R"({"id":"05/03/24 2:30 PM"})"));

        const QDateTime moment(QDate(2024, 3, 5), QTime(14, 30), Qt::LocalTime);
        const int offset = moment.offsetFromUtc() / 60;
        const QString zone = QString::asprintf("%c%02d%02d", offset < 0 ? '-' : '+', std::abs(offset) / 60,
                                               std::abs(offset) % 60);
        EXPECT_EQ(rest(id), u"\"2024-03-05T14:30:00.000"_t + zone + u"\""_t);
        EXPECT_EQ(web(id), uR"("05/Mar/2024 02:30 PM")"_t);
        // The data-feed fields keep the text as the feed gave it.
        EXPECT_EQ(feed(id), uR"(["05/03/24 2:30 PM"])"_t);

        const QString dayId = id + u"d"_t;
        auto day = field(u"readonlysingleselect"_t, dayId, false, nullptr, typed(nullptr));
        day->setValue(parsed(R"({"id":"05-03-24"})"));
        EXPECT_EQ(rest(dayId), uR"("2024-03-05")"_t);
        EXPECT_EQ(web(dayId), uR"("05/Mar/2024")"_t);
    }
}

TEST_F(NFeedSelectionHandlerTest, MomentsCarryTheirOwnOffset)
{
    const QDateTime utc = QDateTime(QDate(2024, 3, 5), QTime(14, 30, 5, 7), QTimeZone::utc());
    EXPECT_EQ(NFeedSelectionHandler::restMoment(utc), u"2024-03-05T14:30:05.007+0000"_t);
    EXPECT_EQ(NFeedSelectionHandler::restMoment(utc.toTimeZone(QTimeZone(-5 * 3600 - 1800))),
              u"2024-03-05T09:00:05.007-0530"_t);
    EXPECT_EQ(NFeedSelectionHandler::restMoment(utc.toTimeZone(QTimeZone(3600))), u"2024-03-05T15:30:05.007+0100"_t);

    // Two-digit years fall within the 80 years before and the 20 after now (2026 here).
    const QDateTime now = services.clock().now();
    EXPECT_EQ(NFeedSelectionHandler::readFeedDay(u"01-01-46"_t, now), QDate(2046, 1, 1));
    EXPECT_EQ(NFeedSelectionHandler::readFeedDay(u"01-01-47"_t, now), QDate(1947, 1, 1));
    EXPECT_EQ(NFeedSelectionHandler::readFeedDay(u"5-3-24"_t, now), std::nullopt);
    EXPECT_EQ(NFeedSelectionHandler::readFeedDay(u"31-02-24"_t, now), std::nullopt);
    EXPECT_EQ(NFeedSelectionHandler::readFeedMoment(u"05/03/24 14:30"_t, now), std::nullopt);
}

} // namespace
