#include "CreateScreenFixture.h"

#include "form/fields/text/DatePicker.h"
#include "form/fields/text/DatePickerWidget.h"
#include "form/fields/text/DatePopUp.h"

#include <QCalendarWidget>

namespace {

using platform::Json;

// The edit form of SD-12, whose due date the editing add-on gives as midnight UTC of
// 1 January 2026, on a device in the zone of the test's parameter.
class CreateFieldsDueDateUiTest : public CreateScreenFixture, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override
    {
        CreateScreenFixture::SetUp();
        DatePicker::setDeviceCalendar(QLocale(QStringLiteral("en_US")), QTimeZone(QByteArray(GetParam())));
        requestType = QStringLiteral("25");
    }

    void TearDown() override
    {
        DatePicker::setDeviceCalendar(std::nullopt, std::nullopt);
        CreateScreenFixture::TearDown();
    }

    CreateFields *openEdit()
    {
        CreateFields *screen = open(true);
        screen->issueKey = QStringLiteral("SD-12");
        countBuilds(screen);
        EXPECT_TRUE(waitBuilt(screen));
        EXPECT_TRUE(QTest::qWaitFor([&] { return dueDateRow(screen) != nullptr; }, 10000));
        return screen;
    }

    DatePickerWidget *dueDateRow(CreateFields *screen)
    {
        return UiDriver::findByName<DatePickerWidget>(screen->scrollView->viewport(), QStringLiteral("duedate"));
    }

    // Taps the date open and picks day of the chooser (the one it opened on without).
    void pick(CreateFields *screen, std::optional<QDate> day = std::nullopt)
    {
        ASSERT_TRUE(UiDriver::click(dueDateRow(screen)->labelValue()));
        ASSERT_TRUE(waitAlert());
        auto *chooser = qobject_cast<DatePopUp *>(alert()->contentViewController());
        ASSERT_NE(chooser, nullptr);
        if (day)
            chooser->calendar()->setSelectedDate(*day);
        ASSERT_TRUE(alert()->triggerAction(text("select")));
    }

    Json savedFields()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return site.requestsTo(kEdit).size() == 1; }, 10000));
        const auto posts = site.requestsTo(kEdit);
        return posts.empty() ? Json() : bodyOf(posts[0])["fields"];
    }
};

TEST_P(CreateFieldsDueDateUiTest, TheDueDateKeepsItsDayAndIsNotSentBackUntouched)
{
    CreateFields *screen = openEdit();
    EXPECT_EQ(dueDateRow(screen)->labelValue()->text(), QStringLiteral("01/Jan/2026"));
    // Opened and confirmed on the day it shows: still the request's own date.
    pick(screen);
    EXPECT_EQ(dueDateRow(screen)->labelValue()->text(), QStringLiteral("01/Jan/2026"));
    pressCreate(screen);
    const Json fields = savedFields();
    EXPECT_EQ(fields["summary"], Json("Printer on floor 3 is jammed"));
    EXPECT_FALSE(fields.contains("duedate")) << fields.toText().toStdString();
}

// Each zone's day to pick: in Cairo and Santiago one whose midnight the clocks skip.
struct CreateFieldsDueDatePick {
    const char *zone;
    QDate day;
    const char *shown;
    const char *sent;
};

const CreateFieldsDueDatePick kCreateFieldsDueDatePicks[] = {
    {"America/New_York", QDate(2026, 1, 2), "02/Jan/2026", "2026-01-02"},
    {"Asia/Tokyo", QDate(2026, 1, 2), "02/Jan/2026", "2026-01-02"},
    {"Africa/Cairo", QDate(2026, 4, 24), "24/Apr/2026", "2026-04-24"},
    {"America/Santiago", QDate(2026, 9, 6), "06/Sep/2026", "2026-09-06"},
};

TEST_P(CreateFieldsDueDateUiTest, APickedDayIsSentAsThatDay)
{
    const auto pickOfZone = std::find_if(std::begin(kCreateFieldsDueDatePicks), std::end(kCreateFieldsDueDatePicks),
                                         [](const CreateFieldsDueDatePick &p) { return qstrcmp(p.zone, GetParam()) == 0; });
    ASSERT_NE(pickOfZone, std::end(kCreateFieldsDueDatePicks));
    CreateFields *screen = openEdit();
    pick(screen, pickOfZone->day);
    EXPECT_EQ(dueDateRow(screen)->labelValue()->text(), QString::fromLatin1(pickOfZone->shown));
    pressCreate(screen);
    EXPECT_EQ(savedFields()["duedate"], Json(QString::fromLatin1(pickOfZone->sent)));
}

INSTANTIATE_TEST_SUITE_P(Zones, CreateFieldsDueDateUiTest,
                         ::testing::Values("America/New_York", "Asia/Tokyo", "Africa/Cairo", "America/Santiago"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '/', '_');
                             return name;
                         });

} // namespace
