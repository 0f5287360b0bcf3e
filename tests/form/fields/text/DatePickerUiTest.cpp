#include "support/FieldViewsFixture.h"

#include "form/fields/FieldChrome.h"
#include "form/fields/ValidationErrorArea.h"
#include "form/fields/text/DatePicker.h"
#include "form/fields/text/DatePickerWidget.h"
#include "form/fields/text/DatePopUp.h"

#include <QAccessible>
#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>

namespace {

using platform::Json;

class DatePickerUiTest : public FieldViewsFixture {
protected:
    // Each report as the engine reads it: the value and the text then shown.
    struct Report {
        Json value;
        QString shown;
    };

    std::shared_ptr<DatePicker> date(const Json &fieldData, const std::optional<QString> &kept = std::nullopt)
    {
        auto record = std::make_shared<DatePicker>(fieldData, QStringLiteral("10000"), std::nullopt, kept, nullptr, false);
        records.append(record);
        DatePicker *raw = record.get();
        record->installSelection([this, raw](const Json &value) { shown.append({value, raw->shownText()}); });
        QCoreApplication::processEvents();
        return record;
    }

    static Json field(const char *id, const char *type = "date")
    {
        return Json::object().set("fieldId", Json(id)).set("label", Json("Due")).set("fieldType", Json(type));
    }

    // Opens the chooser as a user does, by tapping the field.
    platform::AlertController *openChooser(DatePicker *record)
    {
        auto *row = rowOf<DatePickerWidget>(record);
        if (!row || !UiDriver::click(row->labelValue()->isVisible() ? static_cast<QWidget *>(row->labelValue())
                                                                     : row->chrome()->labelTitle()))
            return nullptr;
        return waitForAlert();
    }

    QList<Report> shown;
};

TEST_F(DatePickerUiTest, AZeroDefaultShowsTheEpochAndIsReportedOnce)
{
    auto record = date(Json(field("customfield_1")).set("defaultObject", Json(0)));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].value, Json("1970-01-01"));
    EXPECT_EQ(shown[0].shown, QStringLiteral("01/Jan/1970"));
    auto *row = rowOf<DatePickerWidget>(record.get());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->labelValue()->text(), QStringLiteral("01/Jan/1970"));
    EXPECT_EQ(row->chrome()->labelTitleTop(), FieldChrome::filledTitleTop);
    EXPECT_EQ(record->fieldValues(), Json::object().set("date", Json("1970-01-01")));
}

TEST_F(DatePickerUiTest, OnlyADefaultTextMeansNow)
{
    services->clock().setNow(QDateTime(QDate(2024, 3, 5), QTime(9, 0), QTimeZone::utc()));
    auto none = date(field("customfield_1"));
    auto empty = date(Json(field("customfield_2")).set("defaultValue", Json::object().set("value", Json(""))));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(none->fieldValues(), Json::object().set("date", Json("")));
    EXPECT_EQ(empty->fieldValues(), Json::object().set("date", Json("")));

    date(Json(field("customfield_3")).set("defaultValue", Json::object().set("value", Json("now"))));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].value, Json("2024-03-05"));
}

TEST_F(DatePickerUiTest, APickedDateAndTimeIsSentWithItsOffset)
{
    DatePicker::setDeviceCalendar(QLocale(QStringLiteral("en_US")), QTimeZone(3600));
    auto record = date(field("customfield_5", "datetime"));
    platform::AlertController *sheet = openChooser(record.get());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->alertTitle(), text("selectOption"));
    auto *chooser = qobject_cast<DatePopUp *>(sheet->contentViewController());
    ASSERT_NE(chooser, nullptr);
    ASSERT_NE(chooser->timeEdit(), nullptr);
    chooser->calendar()->setSelectedDate(QDate(2024, 3, 5));
    chooser->timeEdit()->setTime(QTime(14, 30));
    ASSERT_TRUE(sheet->triggerAction(text("select")));

    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].value, Json("2024-03-05T14:30:00.000+0100"));
    EXPECT_EQ(shown[0].shown, QStringLiteral("05/Mar/2024 02:30 PM"));
}

TEST_F(DatePickerUiTest, APickInTheChosenLanguageSurvivesARebuild)
{
    services->defaults().setString(QStringLiteral("currentLanguage"), QStringLiteral("DE"));
    auto record = date(field("customfield_6"));
    platform::AlertController *sheet = openChooser(record.get());
    ASSERT_NE(sheet, nullptr);
    auto *chooser = qobject_cast<DatePopUp *>(sheet->contentViewController());
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->pickerLocale().language(), QLocale::German);
    chooser->calendar()->setSelectedDate(QDate(2024, 3, 5));
    ASSERT_TRUE(sheet->triggerAction(text("select")));
    ASSERT_EQ(shown.size(), 1);
    const QString kept = shown[0].shown;
    EXPECT_TRUE(kept.contains(QStringLiteral("2024"))) << kept.toStdString();

    // The form is rebuilt and hands the field what it showed.
    records.clear();
    shown.clear();
    auto rebuilt = date(field("customfield_6"), kept);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].value, Json("2024-03-05"));
    EXPECT_EQ(shown[0].shown, kept);

    records.clear();
    shown.clear();
    date(field("customfield_6"), QStringLiteral("not a date"));
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(DatePickerUiTest, TheAccessoryClearsAChosenDateAndOpensTheChooserOnAnEmptyOne)
{
    auto record = date(Json(field("customfield_7")).set("defaultObject", Json(qint64(1709596800000))));
    auto *row = rowOf<DatePickerWidget>(record.get());
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(UiDriver::click(row->chrome()->buttonAccessorie()));
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[1].value.isNull());
    EXPECT_EQ(shown[1].shown, QString());
    EXPECT_EQ(row->chrome()->labelTitleTop(), FieldChrome::emptyTitleTop);

    ASSERT_TRUE(UiDriver::click(row->chrome()->buttonAccessorie()));
    platform::AlertController *sheet = waitForAlert();
    ASSERT_NE(sheet, nullptr);
    // Cancelling keeps the field empty.
    ASSERT_TRUE(sheet->triggerAction(text("cancel")));
    EXPECT_EQ(shown.size(), 2);
}

TEST_F(DatePickerUiTest, AScreenReaderHearsTheAccessoryNamedForWhatItDoesNow)
{
    auto record = date(Json(field("customfield_7")).set("defaultObject", Json(qint64(1709596800000))));
    auto *row = rowOf<DatePickerWidget>(record.get());
    ASSERT_NE(row, nullptr);
    QAccessibleInterface *accessory = QAccessible::queryAccessibleInterface(row->chrome()->buttonAccessorie());
    ASSERT_NE(accessory, nullptr);
    EXPECT_EQ(accessory->role(), QAccessible::Button);
    EXPECT_EQ(accessory->text(QAccessible::Name), text("clearValue"));
    ASSERT_TRUE(UiDriver::click(row->chrome()->buttonAccessorie()));
    // Emptied, the same button now opens the chooser.
    EXPECT_EQ(accessory->text(QAccessible::Name), text("select"));
}

TEST_F(DatePickerUiTest, SelectWithoutTurningKeepsTheDate)
{
    auto record = date(Json(field("customfield_8")).set("defaultObject", Json(qint64(1709596800000)))); // 5 March 2024
    platform::AlertController *sheet = openChooser(record.get());
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->triggerAction(text("select")));
    EXPECT_EQ(shown.last().value, Json("2024-03-05"));
}

TEST_F(DatePickerUiTest, DateRulesFollowTheChosenDate)
{
    const Json rules = Json::array().append(
        Json::object().set("name", Json("isAfterForDate")).set("details", Json("2024-03-05")));
    auto record = date(Json(field("customfield_9")).set("validations", rules).set("defaultObject", Json(qint64(1709596800000))));
    EXPECT_FALSE(record->checkIfDynamicFieldsValid());
    auto *row = rowOf<DatePickerWidget>(record.get());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->chrome()->viewError()->validationFirstMessage()->text(),
              text("isAfterForDate").arg(QStringLiteral("2024-03-05")));
    record->applyPickedDate(QDateTime(QDate(2024, 3, 6), QTime(0, 0), QTimeZone::utc()));
    EXPECT_TRUE(record->checkIfDynamicFieldsValid());
    EXPECT_FALSE(row->chrome()->viewError()->isVisible());

    auto plain = date(field("customfield_10"));
    EXPECT_TRUE(plain->checkIfDynamicFieldsValid());
}

} // namespace
