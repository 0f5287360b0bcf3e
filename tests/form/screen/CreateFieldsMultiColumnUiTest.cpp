#include "CreateScreenFixture.h"

#include "UrlText.h"
#include "form/fields/FieldWidget.h"
#include "form/fields/choice/MultiSelect.h"
#include "form/fields/choice/MultiSelectPopUp.h"
#include "form/fields/choice/SingleSelect.h"
#include "form/fields/choice/SingleSelectPopUp.h"
#include "form/fields/datafeed/NFeedMultiColumnsSingleSelectView.h"
#include "form/fields/datafeed/NFeedMultiColumnsSingleSelectWidget.h"
#include "session/ReloginCredentials.h"
#include "ui/TableViewCells.h"
#include "ui/TableViewWithDescription.h"

#include <QLabel>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::Json;
using testsite::Reply;

const QString kSite = QStringLiteral("customfield_10340");
const QString kAreas = QStringLiteral("customfield_10341");

// The demo site's visits ask where to, as a region, a building and a floor of one
// data-feed field.
class CreateFieldsMultiColumnUiTest : public CreateScreenFixture {
protected:
    void SetUp() override
    {
        CreateScreenFixture::SetUp();
        portal = QStringLiteral("3");
        requestType = QStringLiteral("68");
        // The web form answers with a page, so the request goes by REST as well.
        site.script("POST", "/servicedesk/customer/portal/3/create/68",
                    Reply::html("<!DOCTYPE html><html><body>Please log in</body></html>"));
    }

    NFeedMultiColumnsSingleSelectView *record(CreateFields *screen)
    {
        return dynamic_cast<NFeedMultiColumnsSingleSelectView *>(screen->commonCreateFunc->fieldView(kSite).get());
    }

    // Taps the column and the row showing text in its list.
    void choose(CreateFields *screen, int column, const QString &text)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return record(screen) && !record(screen)->isLoading(); }, 10000));
        auto *row = UiDriver::findByName<NFeedMultiColumnsSingleSelectWidget>(screen->scrollView->viewport(), kSite);
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(row->columnRows().size(), 3);
        auto *columnRow = qobject_cast<FieldWidget *>(row->columnRows().at(column));
        ASSERT_TRUE(UiDriver::click(columnRow->chrome()->labelTitle()));
        ASSERT_TRUE(waitAlert());
        auto *list = qobject_cast<SingleSelectPopUp *>(alert()->contentViewController());
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->tableView()->isVisible(); }));
        QStringList shown;
        for (int r = 0; r < list->tableView()->numberOfRows(0); ++r) {
            auto *cell = qobject_cast<TableViewWithDescription *>(list->tableView()->cellForRow({0, r}));
            shown.append(cell ? cell->textLabel()->text() : QString());
        }
        const int at = int(shown.indexOf(text));
        ASSERT_GE(at, 0) << shown.join(u'|').toStdString();
        ASSERT_TRUE(UiDriver::click(list->tableView()->cellForRow({0, at})));
        ASSERT_TRUE(QTest::qWaitFor([&] { return alert() == nullptr; }));
    }

    // Opens the column of the field of several choices as a tap on its row does, ticks the
    // rows showing texts and confirms.
    void tick(CreateFields *screen, int column, const QStringList &texts)
    {
        auto *areas = dynamic_cast<NFeedMultiColumnsSingleSelectView *>(screen->commonCreateFunc->fieldView(kAreas).get());
        ASSERT_NE(areas, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !areas->isLoading(); }, 10000));
        areas->openColumn(column);
        ASSERT_TRUE(waitAlert());
        auto *list = qobject_cast<MultiSelectPopUp *>(alert()->contentViewController());
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->tableView()->isVisible(); }));
        for (int r = 0; r < list->tableView()->numberOfRows(0); ++r) {
            auto *cell = qobject_cast<TableViewCells *>(list->tableView()->cellForRow({0, r}));
            if (cell && texts.contains(cell->textLabel()->text()))
                ASSERT_TRUE(UiDriver::click(cell));
        }
        ASSERT_TRUE(alert()->triggerAction(text("select")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return alert() == nullptr; }));
    }

    // Clears the column by its row's cross, as a user does.
    void clear(CreateFields *screen, int column)
    {
        auto *row = UiDriver::findByName<NFeedMultiColumnsSingleSelectWidget>(screen->scrollView->viewport(), kSite);
        ASSERT_NE(row, nullptr);
        auto *columnRow = qobject_cast<FieldWidget *>(row->columnRows().at(column));
        ASSERT_NE(columnRow, nullptr);
        ASSERT_TRUE(UiDriver::click(columnRow->chrome()->buttonAccessorie()));
    }

    // Creates the request and answers what each body carried for the field ("<none>" when absent).
    std::pair<std::string, QString> create(CreateFields *screen)
    {
        EXPECT_TRUE(typeInto(screen, u"summary"_qs, u"Visit"_qs));
        pressCreate(screen);
        EXPECT_TRUE(QTest::qWaitFor([&] { return shownDetails(screen) != nullptr; }, 10000));
        std::string web = "<none>";
        const auto forms = site.requestsTo("/servicedesk/customer/portal/3/create/68");
        if (!forms.empty())
            for (const auto &[key, value] : testsite::UrlText::formFields(forms.back().body))
                if (key == kSite.toStdString())
                    web = value;
        QString rest = u"<none>"_qs;
        const auto sent = site.requestsTo(kRestCreate);
        if (!sent.empty()) {
            const Json values = bodyOf(sent.back())["requestFieldValues"];
            if (values.contains(kSite))
                rest = values[kSite].toText();
        }
        return {web, rest};
    }
};

TEST_F(CreateFieldsMultiColumnUiTest, AFloorChosenDownFromItsRegionReachesBothBodiesAsItsId)
{
    CreateFields *screen = open();
    countBuilds(screen);
    ASSERT_TRUE(waitBuilt(screen));
    ASSERT_TRUE(QTest::qWaitFor([&] { return record(screen) && !record(screen)->isLoading(); }, 10000));
    // Built without parents, the field asks once itself and once more for the form.
    int asked = 0;
    for (const auto &query : site.requestsTo("/rest/nfeed/3.0/nFeed/field/input/options"))
        asked += bodyOf(query)["customFieldId"] == Json(kSite) ? 1 : 0;
    EXPECT_EQ(asked, 2);
    choose(screen, 0, u"Europe"_qs);
    choose(screen, 1, u"Paris head office"_qs);
    choose(screen, 2, u"Floor 2"_qs);
    const auto [web, rest] = create(screen);
    EXPECT_EQ(web, "PAR-2");
    EXPECT_TRUE(rest.contains(u"PAR-2"_qs)) << rest.toStdString();
    EXPECT_FALSE(rest.contains(u"PAR-1"_qs)) << rest.toStdString();
}

TEST_F(CreateFieldsMultiColumnUiTest, AChoiceThatStopsShortOfTheFloorSendsNothingForTheField)
{
    CreateFields *screen = open();
    countBuilds(screen);
    ASSERT_TRUE(waitBuilt(screen));
    choose(screen, 0, u"Europe"_qs);
    choose(screen, 1, u"Berlin hub"_qs);
    choose(screen, 2, u"Floor 1"_qs);
    // A new building empties the floor again.
    choose(screen, 1, u"Paris head office"_qs);
    const auto [web, rest] = create(screen);
    EXPECT_EQ(web, "<none>");
    EXPECT_EQ(rest, u"<none>"_qs);
}

// What the user chose in each column stays chosen through every way of reading the form
// again, and both bodies carry the floor it stands for; a choice stopped short of the floor
// stays as far as it went and sends nothing, before a reload or after.
// A case for each choice, each a few seconds long.
class CreateFieldsMultiColumnChoiceUiTest : public CreateFieldsMultiColumnUiTest, public ::testing::WithParamInterface<int> {
public:
    static constexpr int kChoices = 6;
};

TEST_P(CreateFieldsMultiColumnChoiceUiTest, AChoiceOfEveryColumnIsShownAndSentThroughEveryReload)
{
    struct Choice {
        const char *what;
        std::vector<std::pair<int, QString>> taps;
        QStringList shown;
        std::string sent;
        // A column cleared by its cross after the reload, before the form is read again once more.
        std::optional<int> clearedAfter = std::nullopt;
    };
    const Choice choices[] = {
        {"a floor chosen down from its region",
         {{0, u"Europe"_qs}, {1, u"Paris head office"_qs}, {2, u"Floor 2"_qs}},
         {u"Europe"_qs, u"Paris head office"_qs, u"Floor 2"_qs},
         "PAR-2"},
        {"a new building after the floor", {{0, u"Europe"_qs}, {1, u"Berlin hub"_qs}, {2, u"Floor 1"_qs}, {1, u"Paris head office"_qs}},
         {u"Europe"_qs, u"Paris head office"_qs, QString()},
         "<none>"},
        {"a region only", {{0, u"Europe"_qs}}, {u"Europe"_qs, QString(), QString()}, "<none>"},
        {"a building without its floor",
         {{0, u"Europe"_qs}, {1, u"Paris head office"_qs}},
         {u"Europe"_qs, u"Paris head office"_qs, QString()},
         "<none>"},
        {"a region changed after its building",
         {{0, u"Europe"_qs}, {1, u"Berlin hub"_qs}, {0, u"Americas"_qs}},
         {u"Americas"_qs, QString(), QString()},
         "<none>"},
        {"a building without its floor, its region cleared after the reload",
         {{0, u"Europe"_qs}, {1, u"Paris head office"_qs}},
         {QString(), QString(), QString()},
         "<none>",
         0},
    };
    // A case for each choice: a choice added to the table needs the count raised.
    static_assert(sizeof(choices) / sizeof(choices[0]) == kChoices);
    ASSERT_TRUE(settled(ReloginCredentials::write(QString::fromUtf8(kUser), QString::fromUtf8(kPassword))));
    const Choice &choice = choices[GetParam()];
    for (const ReadAgainWay &way : readAgainWays()) {
        SCOPED_TRACE(std::string(choice.what) + ", " + way.what);
        CreateFields *screen = openAnew(site);
        ASSERT_NE(screen, nullptr);
        for (const auto &[column, text] : choice.taps)
            choose(screen, column, text);
        ASSERT_FALSE(HasFatalFailure());
        readDemoFormAgain(screen, way);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(QTest::qWaitFor([&] { return record(screen) && !record(screen)->isLoading(); }, 10000));
        if (choice.clearedAfter) {
            clear(screen, *choice.clearedAfter);
            ASSERT_FALSE(HasFatalFailure());
            readDemoFormAgain(screen, way);
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_TRUE(QTest::qWaitFor([&] { return record(screen) && !record(screen)->isLoading(); }, 10000));
        }
        QStringList shown;
        for (const auto &column : record(screen)->columns())
            if (auto *single = qobject_cast<SingleSelect *>(column.get()))
                shown.append(single->shownValue());
        EXPECT_EQ(shown, choice.shown) << shown.join(u'|').toStdString();
        const auto [web, rest] = create(screen);
        EXPECT_EQ(web, choice.sent);
        EXPECT_EQ(rest == u"<none>"_qs, choice.sent == "<none>") << rest.toStdString();
        EXPECT_TRUE(rest.contains(QString::fromStdString(choice.sent))) << rest.toStdString();
        ASSERT_TRUE(closeAll());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryChoice, CreateFieldsMultiColumnChoiceUiTest, ::testing::Range(0, CreateFieldsMultiColumnChoiceUiTest::kChoices),
                         [](const ::testing::TestParamInfo<int> &info) { return "Choice" + std::to_string(info.param); });

// The areas ticked in two buildings, columns of several choices, stay ticked through every
// way of reading the form again, and both bodies carry the ids they stand for.
TEST_F(CreateFieldsMultiColumnUiTest, AreasTickedInSeveralBuildingsAreShownAndSentThroughEveryReload)
{
    ASSERT_TRUE(settled(ReloginCredentials::write(QString::fromUtf8(kUser), QString::fromUtf8(kPassword))));
    for (const ReadAgainWay &way : readAgainWays()) {
        SCOPED_TRACE(way.what);
        CreateFields *screen = openAnew(site);
        ASSERT_NE(screen, nullptr);
        tick(screen, 0, {u"Paris head office"_qs, u"Berlin hub"_qs});
        tick(screen, 1, {u"Design studio"_qs, u"Workshop"_qs});
        ASSERT_FALSE(HasFatalFailure());
        readDemoFormAgain(screen, way);
        ASSERT_FALSE(HasFatalFailure());
        auto *areas = dynamic_cast<NFeedMultiColumnsSingleSelectView *>(screen->commonCreateFunc->fieldView(kAreas).get());
        ASSERT_NE(areas, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !areas->isLoading(); }, 10000));
        QStringList shown;
        for (const auto &column : areas->columns())
            if (auto *several = qobject_cast<MultiSelect *>(column.get()))
                for (const MultiSingleSelectDataHolder &option : several->multiSelectDataHolder)
                    shown.append(option.label.value_or(QString()));
        EXPECT_EQ(shown, (QStringList{u"Paris head office"_qs, u"Berlin hub"_qs, u"Design studio"_qs, u"Workshop"_qs}));
        ASSERT_TRUE(typeInto(screen, u"summary"_qs, u"Visit"_qs));
        const std::optional<Sent> sent = createOnce(screen, "/servicedesk/customer/portal/3/create/68");
        ASSERT_TRUE(sent);
        // The web form takes the ticked ids as one list.
        QString web;
        for (const auto &[key, value] : testsite::UrlText::formFields(sent->web.body))
            if (key == kAreas.toStdString())
                web += QString::fromStdString(value);
        EXPECT_TRUE(web.contains(u"PAR-STU"_qs) && web.contains(u"BER-WSH"_qs)) << web.toStdString();
        const QString rest = sent->restValues[kAreas].toText();
        EXPECT_TRUE(rest.contains(u"PAR-STU"_qs) && rest.contains(u"BER-WSH"_qs)) << rest.toStdString();
        ASSERT_TRUE(closeAll());
    }
}

} // namespace
