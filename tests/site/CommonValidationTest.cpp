#include "support/TestServices.h"
#include "support/ValidationRule.h"

#include "site/Bundle.h"
#include "site/CommonValidation.h"
#include "site/DateFormatter.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::Json;

QString text(const char *key) { return Bundle::localized(QString::fromLatin1(key)); }

class CommonValidationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        services = std::make_unique<TestServices>();
        services->settings().set(QStringLiteral("cloudDomainSuffix"), QStringLiteral(".atlassian.net"));
        Bundle::setLanguage(QStringLiteral("en"));
        cloudSite->url = QStringLiteral("https://acme.atlassian.net");
        serverSite->url = QStringLiteral("https://desk.example.com");
    }

    // The validity of the one result of one rule, or nothing when the rule gave none.
    static std::optional<bool> valid(const QList<Json> &results)
    {
        if (results.size() != 1)
            return std::nullopt;
        return results.first()["valid"].boolean();
    }

    std::unique_ptr<TestServices> services;
    std::shared_ptr<UserInfo> cloudSite = std::make_shared<UserInfo>();
    std::shared_ptr<UserInfo> serverSite = std::make_shared<UserInfo>();
    CommonValidation cloud{cloudSite};
    CommonValidation server{serverSite};
};

struct TextCase {
    const char *label;
    Json rule;
    QString value;
    bool valid;
};

TEST_F(CommonValidationTest, TextRulesJudgeWhatAReaderSees)
{
    const QString accented = QStringLiteral("e\u0301ab"); // three characters on screen, four code units
    const TextCase cases[] = {
        {"required passes spaces", rule("required"), QStringLiteral("  "), true},
        {"required fails empty", rule("required"), QString(), false},
        {"minLength counts a combining accent once", rule("minLength", Json("3")), accented, true},
        {"minLength counts an emoji once", rule("minLength", Json("3")), QStringLiteral("a\U0001F44D\U0001F3FDb"), true},
        {"minLength fails two characters", rule("minLength", Json("3")), QStringLiteral("ab"), false},
        {"maxLength with no number allows only empty", rule("maxLength", Json("many")), QStringLiteral("a"), false},
        {"maxLength with no number allows empty", rule("maxLength", Json("many")), QString(), true},
        {"maxLength at its limit", rule("maxLength", Json("2")), QStringLiteral("ab"), true},
        {"contains ignores case", rule("contains", Json("ABC")), QStringLiteral("xabcx"), true},
        {"contains matches canonically", rule("contains", Json("\u00e9")), QStringLiteral("cafe\u0301"), true},
        {"contains misses", rule("contains", Json("ABC")), QStringLiteral("xabx"), false},
        {"contains with empty details fails empty", rule("contains", Json("")), QString(), false},
        {"contains without details fails", rule("contains"), QStringLiteral("anything"), false},
        {"url passes empty", rule("url"), QString(), true},
        {"url passes a sentence with a link", rule("url"), QStringLiteral("see https://example.com"), true},
        {"url passes www", rule("url"), QStringLiteral("at www.example.com."), true},
        {"url fails plain words", rule("url"), QStringLiteral("plain words"), false},
        {"url fails a broken address", rule("url"), QStringLiteral("https://"), false},
        {"email passes an address", rule("email"), QStringLiteral("jane@example.com"), true},
        {"email fails words", rule("email"), QStringLiteral("jane at example"), false},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.label);
        const QList<Json> results = cloud.validateText({c.rule}, c.value);
        ASSERT_EQ(results.size(), 1);
        EXPECT_EQ(results.first()["key"].stringValue(), c.rule["name"].stringValue());
        EXPECT_EQ(valid(results), c.valid);
        EXPECT_FALSE(results.first().contains("name"));
    }
}

TEST_F(CommonValidationTest, ServerSitesAndEmptyRuleListsGetNoResults)
{
    const QList<Json> rules{rule("required"), rule("integer"), rule("minItemsCount", Json("2"))};
    EXPECT_TRUE(server.validateText(rules, QString()).isEmpty());
    EXPECT_TRUE(server.validateNumber(rules, QString()).isEmpty());
    EXPECT_TRUE(server.validateSelection(rules, QStringLiteral("0"), false).isEmpty());
    EXPECT_TRUE(CommonValidation(std::shared_ptr<UserInfo>()).validateText(rules, QString()).isEmpty());
    EXPECT_TRUE(cloud.validateText({}, QString()).isEmpty());
}

TEST_F(CommonValidationTest, ResultsKeepRuleOrderSkipUnknownAndRepeatDuplicates)
{
    const QList<Json> rules{rule("minLength", Json("2")), rule("shout"), Json::object().set("name", Json(5)),
                            rule("required"), rule("minLength", Json("2"))};
    const QList<Json> results = cloud.validateText(rules, QStringLiteral("a"));
    ASSERT_EQ(results.size(), 3);
    EXPECT_EQ(results[0]["key"].stringValue(), QStringLiteral("minLength"));
    EXPECT_EQ(results[1]["key"].stringValue(), QStringLiteral("required"));
    EXPECT_EQ(results[2]["key"].stringValue(), QStringLiteral("minLength"));
    EXPECT_EQ(results[0]["value"].stringValue(), text("minLength").arg(QStringLiteral("2")));
    EXPECT_EQ(cloud.validateText({rule("contains", Json("ab"))}, QString()).first()["value"].stringValue(),
              text("mustContains").arg(QStringLiteral("\"ab\"")));
    EXPECT_EQ(cloud.validateText({rule("maxLength")}, QString()).first()["value"].stringValue(),
              text("maxLength").arg(QStringLiteral("0")));
}

struct NumberCase {
    const char *label;
    Json rule;
    QString value;
    bool valid;
};

TEST_F(CommonValidationTest, NumberRulesReadTheWholeTextStrictly)
{
    const NumberCase cases[] = {
        {"integer with plus", rule("integer"), QStringLiteral("+5"), true},
        {"integer negative", rule("integer"), QStringLiteral("-12"), true},
        {"integer leading space", rule("integer"), QStringLiteral(" 5"), false},
        {"integer fraction", rule("integer"), QStringLiteral("1.5"), false},
        {"integer empty", rule("integer"), QString(), false},
        {"integer beyond 64 bits", rule("integer"), QStringLiteral("9223372036854775808"), false},
        {"integer at 64 bits", rule("integer"), QStringLiteral("9223372036854775807"), true},
        {"integer two signs", rule("integer"), QStringLiteral("+-5"), false},
        {"integer Arabic-Indic digits", rule("integer"), QStringLiteral("\u0665"), false},
        {"minNumber fails empty", rule("minNumber", Json("10")), QString(), false},
        {"minNumber passes its limit", rule("minNumber", Json("10")), QStringLiteral("10"), true},
        {"minNumber reads exponents", rule("minNumber", Json("10")), QStringLiteral("1e2"), true},
        {"minNumber trailing text counts 0", rule("minNumber", Json("10")), QStringLiteral("12abc"), false},
        {"maxNumber passes its limit", rule("maxNumber", Json("2.5")), QStringLiteral("2.5"), true},
        {"maxNumber fails above", rule("maxNumber", Json("2.5")), QStringLiteral("2.6"), false},
        {"maxNumber fails not-a-number", rule("maxNumber", Json("2.5")), QStringLiteral("nan"), false},
        {"minNumber fails not-a-number", rule("minNumber", Json("-2.5")), QStringLiteral("nan"), false},
        {"maxNumber without a limit is 0", rule("maxNumber"), QStringLiteral("0"), true},
        // Beyond single precision: above every maximum, below every minimum, not 0.
        {"maxNumber fails 1e39", rule("maxNumber", Json("100")), QStringLiteral("1e39"), false},
        {"maxNumber fails forty-one nines", rule("maxNumber", Json("100")), QString(41, QLatin1Char('9')), false},
        {"maxNumber fails beyond every float", rule("maxNumber", Json("100")), QStringLiteral("1e99999"), false},
        {"minNumber passes 1e39", rule("minNumber", Json("-100")), QStringLiteral("1e39"), true},
        {"minNumber fails -1e39", rule("minNumber", Json("-100")), QStringLiteral("-1e39"), false},
        {"maxNumber passes -1e39", rule("maxNumber", Json("100")), QStringLiteral("-1e39"), true},
        {"minNumber fails a tiny number as 0", rule("minNumber", Json("1")), QStringLiteral("1e-60"), false},
        {"maxNumber passes a tiny number as 0", rule("maxNumber", Json("1")), QStringLiteral("1e-60"), true},
        {"required", rule("required"), QStringLiteral("0"), true},
    };
    for (const NumberCase &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(valid(cloud.validateNumber({c.rule}, c.value)), c.valid);
    }
    EXPECT_EQ(cloud.validateNumber({rule("minNumber", Json("10"))}, QString()).first()["value"].stringValue(),
              text("isMinNumber").arg(QStringLiteral("10")));
}

TEST_F(CommonValidationTest, DateRulesCompareStrictlyInTheFieldsFormat)
{
    const DateFormatter format(QStringLiteral("yyyy-MM-dd"), QLocale::c(), QTimeZone::utc());
    const Json limit("2024-03-05");
    EXPECT_EQ(valid(cloud.validateDate({rule("isAfterForDate", limit)}, QStringLiteral("2024-03-05"), format)), false);
    EXPECT_EQ(valid(cloud.validateDate({rule("isAfterForDate", limit)}, QStringLiteral("2024-03-06"), format)), true);
    EXPECT_EQ(valid(cloud.validateDate({rule("isBeforeForDate", limit)}, QStringLiteral("2024-03-05"), format)), false);
    EXPECT_EQ(valid(cloud.validateDate({rule("isBeforeForDate", limit)}, QStringLiteral("2024-03-04"), format)), true);
    // No date chosen: every limit fails, as does a limit in another format.
    EXPECT_EQ(valid(cloud.validateDate({rule("isBeforeForDate", limit)}, QString(), format)), false);
    EXPECT_EQ(valid(cloud.validateDate({rule("isAfterForDate", Json("05/03/2024"))}, QStringLiteral("2025-01-01"), format)),
              false);

    const DateFormatter withTime(QStringLiteral("yyyy-MM-dd'T'HH:mm"), QLocale::c(), QTimeZone::utc());
    const Json details = Json::object().set("dateTime", Json("2024-03-05T14:30"));
    const QList<Json> before = cloud.validateDate({rule("isBeforeForDateTime", details)}, QStringLiteral("2024-03-05T14:29"),
                                                  withTime);
    ASSERT_EQ(before.size(), 1);
    EXPECT_EQ(before.first()["key"].stringValue(), QStringLiteral("isBeforeForDateTime"));
    EXPECT_EQ(before.first()["value"].stringValue(), text("isBeforeForDate").arg(QStringLiteral("2024-03-05T14:30")));
    EXPECT_EQ(valid(before), true);
    EXPECT_EQ(valid(cloud.validateDate({rule("isAfterForDateTime", details)}, QStringLiteral("2024-03-05T14:30"), withTime)),
              false);
    EXPECT_EQ(valid(cloud.validateDate({rule("required")}, QString(), format)), false);
}

TEST_F(CommonValidationTest, SelectionCountsAreWholeNumbers)
{
    EXPECT_EQ(valid(cloud.validateSelection({rule("minItemsCount", Json("2"))}, QStringLiteral("10"), false)), true);
    const QList<Json> tooMany = cloud.validateSelection({rule("maxItemsCount", Json("3"))}, QStringLiteral("12"), false);
    EXPECT_EQ(valid(tooMany), false);
    EXPECT_EQ(tooMany.first()["key"].stringValue(), QStringLiteral("maxItemsCount"));
    EXPECT_EQ(valid(cloud.validateSelection({rule("required")}, QStringLiteral("0"), false)), false);
    EXPECT_EQ(cloud.validateSelection({rule("minItemsCount", Json("2"))}, QStringLiteral("1"), true).first()["value"].stringValue(),
              text("mustChooseAtLeastCheckBox").arg(QStringLiteral("2")));
    EXPECT_EQ(cloud.validateSelection({rule("minItemsCount", Json("2"))}, QStringLiteral("1"), false).first()["value"].stringValue(),
              text("minItemCount").arg(QStringLiteral("2")));
}

TEST_F(CommonValidationTest, ChildRequiredOnlyForAListedParent)
{
    const Json details = Json::array().append(Json::object().set("label", Json("Hardware")));
    const QList<Json> rules{rule("required"), rule("isChildRequired", details)};
    MultiSingleSelectDataHolder hardware{QStringLiteral("10"), QStringLiteral("Hardware"), {}, {}, {}};
    MultiSingleSelectDataHolder software{QStringLiteral("11"), QStringLiteral("Software"), {}, {}, {}};

    QList<Json> listed = cloud.validateCascadingSelect(rules, hardware, false);
    ASSERT_EQ(listed.size(), 2);
    EXPECT_TRUE(listed[0]["valid"].boolValue());
    EXPECT_EQ(listed[1]["key"].stringValue(), QStringLiteral("isChildRequired"));
    EXPECT_EQ(listed[1]["value"].stringValue(), text("isRequiredCascadeChild") + QStringLiteral(" (Hardware)"));
    EXPECT_FALSE(listed[1]["valid"].boolValue());
    EXPECT_TRUE(cloud.validateCascadingSelect(rules, hardware, true)[1]["valid"].boolValue());

    EXPECT_EQ(cloud.validateCascadingSelect(rules, software, false).size(), 1);
    const QList<Json> nothing = cloud.validateCascadingSelect(rules, std::nullopt, false);
    ASSERT_EQ(nothing.size(), 1);
    EXPECT_FALSE(nothing[0]["valid"].boolValue());

    // A parent whose texts read like the localised "none" is a parent like any other.
    ASSERT_EQ(text("none"), QStringLiteral("None"));
    const Json noneDetails = Json::array().append(Json::object().set("label", Json("None")));
    MultiSingleSelectDataHolder namedNone{QStringLiteral("None"), QStringLiteral("None"), {}, {}, {}};
    const QList<Json> named = cloud.validateCascadingSelect({rule("isChildRequired", noneDetails)}, namedNone, false);
    ASSERT_EQ(named.size(), 1);
    EXPECT_FALSE(named[0]["valid"].boolValue());
}

TEST_F(CommonValidationTest, SummaryPrefersTheFirstSpecificMessage)
{
    const QString required = text("isRequiredMessage");
    const Json requiredFails = Json::object().set("key", Json("required")).set("value", Json(required)).set("valid", Json(false));
    const Json minFails = Json::object().set("key", Json("minLength")).set("value", Json("too short")).set("valid", Json(false));
    const Json maxFails = Json::object().set("key", Json("maxLength")).set("value", Json("too long")).set("valid", Json(false));
    const Json passes = Json::object().set("key", Json("url")).set("value", Json("address")).set("valid", Json(true));
    const Json noVerdict = Json::object().set("key", Json("url")).set("value", Json("address")).set("valid", Json("false"));
    const Json silent = Json::object().set("key", Json("minLength")).set("valid", Json(false));

    struct Case {
        const char *label;
        QList<Json> results;
        int failures;
        QString message;
    } cases[] = {
        {"nothing", {}, 0, QString()},
        {"all pass", {passes, noVerdict}, 0, QString()},
        {"required then length", {requiredFails, minFails}, 2, QStringLiteral("too short")},
        {"length then required", {minFails, requiredFails}, 2, QStringLiteral("too short")},
        {"only required", {requiredFails}, 1, required},
        {"a silent failure waits for a message", {silent, maxFails}, 2, QStringLiteral("too long")},
        {"three", {minFails, maxFails, requiredFails}, 3, QStringLiteral("too short")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const CommonValidation::Summary summary = CommonValidation::validationSummary(c.results);
        EXPECT_EQ(summary.failures, c.failures);
        EXPECT_EQ(summary.message, c.message);
    }
}

TEST_F(CommonValidationTest, DateFormatterWritesAndReadsTheNumericOffset)
{
    const QTimeZone plusOne(3600);
    const DateFormatter value(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzzZZ"), QLocale::c(), plusOne);
    const QDateTime moment(QDate(2024, 3, 5), QTime(14, 30), plusOne);
    EXPECT_EQ(value.string(moment), QStringLiteral("2024-03-05T14:30:00.000+0100"));
    EXPECT_EQ(value.date(QStringLiteral("2024-03-05T14:30:00.000+0100")), moment);
    EXPECT_EQ(value.date(QStringLiteral("2024-03-05T14:30:00.000")), std::nullopt);
    EXPECT_EQ(DateFormatter::numericOffset(moment, QTimeZone(-19800)), QStringLiteral("-0530"));

    const DateFormatter shown(QStringLiteral("dd/MMM/yyyy hh:mm AP"), QLocale(QStringLiteral("en")), plusOne);
    EXPECT_EQ(shown.string(moment), QStringLiteral("05/Mar/2024 02:30 PM"));
    EXPECT_EQ(shown.date(QStringLiteral("05/Mar/2024 02:30 PM")), moment);
}

} // namespace
