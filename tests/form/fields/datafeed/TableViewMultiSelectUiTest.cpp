#include "OptionTableFixture.h"

#include "form/fields/datafeed/TableViewMultiSelect.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/EmptyStatePage.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/RefreshControl.h"

namespace {

using platform::Json;
using testsite::Reply;

// The table a TABLE data-feed field that takes several options is chosen on, paged by the
// fake site.
class TableViewMultiSelectUiTest : public OptionTableFixture {
protected:
    TableViewMultiSelect *open(const NFeedChoicePopUp::Options &rows = {}, bool hasNext = false,
                               bool firstTime = true, const NFeedChoicePopUp::Options &checked = {})
    {
        Json json = fieldData("TABLE");
        json.set("firstTimeViewLunched", Json(firstTime));
        return push(new TableViewMultiSelect(rows, {u"Model"_qs, u"Memory"_qs}, hasNext, json, checked,
                                             [this](const NFeedChoicePopUp::Options &chosen) {
                                                 handed.append(chosen);
                                             }));
    }

    QList<NFeedChoicePopUp::Options> handed;
};

TEST_F(TableViewMultiSelectUiTest, ItAsksTwentyRowsAtATimeAsTheEndIsReachedUntilTheSiteHasNoMore)
{
    site.script("POST", kOptionsPath, Reply::json(page(1, 20, "true")), 1);
    site.script("POST", kOptionsPath, Reply::json(page(21, 20, "true")), 1);
    site.script("POST", kOptionsPath, Reply::json(page(41, 20, "true")), 1);
    site.script("POST", kOptionsPath, Reply::json(page(61, 5, "false")), 1);
    TableViewMultiSelect *popUp = open();
    EXPECT_EQ(starts(), QList<int>{0}) << "handed no rows, it asks for the first page";
    for (int i = 0; i < 4; ++i)
        scrollToEnd(popUp);
    EXPECT_EQ(starts(), (QList<int>{0, 20, 40, 60})) << "the end asks nothing more";
    EXPECT_EQ(popUp->tableView()->numberOfRows(0), 65);
    EXPECT_FALSE(popUp->loadMoreFooter()->isLoading());
    ASSERT_TRUE(row(popUp, 64));
    EXPECT_EQ(row(popUp, 64)->shownPairs(), (QStringList{u"Model: Model 65"_qs, u"Memory: 65 GB"_qs}));

    // A "hasNext" that is missing, or no boolean, ends the paging.
    for (const char *hasNext : {static_cast<const char *>(nullptr), R"("true")"}) {
        navigation->popViewController(false);
        const size_t asked = site.requestsTo(kOptionsPath).size();
        site.script("POST", kOptionsPath, Reply::json(page(1, 20, hasNext)), 1);
        TableViewMultiSelect *again = open();
        scrollToEnd(again);
        EXPECT_EQ(site.requestsTo(kOptionsPath).size(), asked + 1) << (hasNext ? hasNext : "absent");
    }
}

TEST_F(TableViewMultiSelectUiTest, RowsHandedOverAreTheFirstPageAndTheNextStartsAtTwenty)
{
    NFeedChoicePopUp::Options twenty;
    for (int i = 1; i <= 20; ++i) {
        NFeedSelectDataHolder o;
        o.id = u"M"_qs + QString::number(i);
        o.label = QStringList{u"Model "_qs + QString::number(i), u"1 GB"_qs};
        twenty.append(o);
    }
    TableViewMultiSelect *popUp = open(twenty, true);
    EXPECT_TRUE(site.requestsTo(kOptionsPath).empty());
    site.script("POST", kOptionsPath, Reply::json(page(21, 3, "false")), 1);
    scrollToEnd(popUp);
    EXPECT_EQ(starts(), QList<int>{20});
    EXPECT_EQ(popUp->tableView()->numberOfRows(0), 23);
}

TEST_F(TableViewMultiSelectUiTest, AFailedNextPageIsAskedAgainAndAPullStartsOverKeepingTheChoice)
{
    site.script("POST", kOptionsPath, Reply::json(page(1, 20, "true", {2})), 1);
    TableViewMultiSelect *popUp = open();
    EXPECT_TRUE(row(popUp, 1)->isChecked()) << "the site's mark, before the field took a choice";

    site.script("POST", kOptionsPath, Reply::empty(500), 1);
    scrollToEnd(popUp);
    EXPECT_FALSE(popUp->loadMoreFooter()->isLoading()) << "the spinner stops";
    EXPECT_EQ(popUp->tableView()->numberOfRows(0), 20);
    popUp->tableView()->scrollToRow({0, 0}, platform::TableView::ScrollPosition::Top);
    QTest::qWait(50);
    site.script("POST", kOptionsPath, Reply::json(page(21, 20, "true")), 1);
    scrollToEnd(popUp);
    EXPECT_EQ(starts(), (QList<int>{0, 20, 20})) << "reaching the end again asks the failed page again";
    EXPECT_EQ(popUp->tableView()->numberOfRows(0), 40);

    // A next page still on its way when the user pulls is dropped.
    Reply late = Reply::json(page(41, 20, "true"));
    late.delayMs = 400;
    site.script("POST", kOptionsPath, late, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        popUp->tableView()->scrollToRow({0, 39}, platform::TableView::ScrollPosition::Bottom);
        return site.requestsTo(kOptionsPath).size() == 4;
    }));
    site.script("POST", kOptionsPath, Reply::json(page(1, 20, "true", {2})), 1);
    popUp->refreshControl()->pull();
    EXPECT_EQ(popUp->tableView()->numberOfRows(0), 0) << "a pull empties the table at once";
    ASSERT_TRUE(settle(popUp));
    QTest::qWait(600);
    EXPECT_EQ(starts().last(), 0);
    EXPECT_EQ(popUp->tableView()->numberOfRows(0), 20) << "no rows of the page answered after the pull";
    EXPECT_EQ(row(popUp, 0)->shownPairs().first(), u"Model: Model 1"_qs);
    EXPECT_EQ(popUp->checkedValues.size(), 1) << "the mark joins the choice once";
    EXPECT_TRUE(row(popUp, 1)->isChecked());
}

TEST_F(TableViewMultiSelectUiTest, ATapTicksOrUnticksARowAndDoneHandsBackTheChoice)
{
    site.script("POST", kOptionsPath,
                Reply::json(R"({"columnNames":["Name","Mail","Extra"],"options":[)"
                            R"({"id":"a","values":["A",""],"isSelected":true},)"
                            R"({"id":"n","values":["Num",7]},)"
                            R"({"values":["No id","x"]},)"
                            R"({"id":"b","values":["B","b@x"]}],"hasNext":true})"),
                1);
    // All rows fit, so the last is in view at once and the next page is asked with it.
    site.script("POST", kOptionsPath,
                Reply::json(R"({"options":[{"id":"c","values":["C","c@x"],"isSelected":true}]})"), 1);
    TableViewMultiSelect *popUp = open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return popUp->tableView()->numberOfRows(0) == 4; }))
        << "three of the first page (values mixing a number are left out), one of the next";
    EXPECT_EQ(row(popUp, 0)->shownPairs(), (QStringList{u"Name: A"_qs, u"Mail: --"_qs}));
    EXPECT_TRUE(row(popUp, 0)->isChecked());
    EXPECT_FALSE(row(popUp, 1)->isChecked());

    ASSERT_TRUE(UiDriver::click(row(popUp, 0)));
    EXPECT_FALSE(row(popUp, 0)->isChecked()) << "a row checked before it was drawn unticks on one tap";
    ASSERT_TRUE(UiDriver::click(row(popUp, 1)));
    EXPECT_FALSE(row(popUp, 1)->isChecked()) << "a row without id ignores taps";
    ASSERT_TRUE(UiDriver::click(row(popUp, 2)));
    EXPECT_TRUE(row(popUp, 2)->isChecked());
    EXPECT_EQ(row(popUp, 2)->shownPairs(), (QStringList{u"Name: B"_qs, u"Mail: b@x"_qs})) << "a reused row shows its own pairs";
    EXPECT_EQ(starts(), (QList<int>{0, 20}));
    EXPECT_TRUE(row(popUp, 3)->isChecked()) << "a later page's mark joins";
    ASSERT_TRUE(UiDriver::click(row(popUp, 3)));
    EXPECT_FALSE(row(popUp, 3)->isChecked()) << "one tap unticks a row of a later page too";
    popUp->addButton()->trigger();
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(ids(handed.first()), QStringList{u"b"_qs});
}

// The site marks the same rows on every answer; what the user ticked and unticked on the
// screen outlasts a pull, answered or failed.
TEST_F(TableViewMultiSelectUiTest, APullAnsweredOrFailedKeepsWhatTheUserTickedAndUnticked)
{
    site.script("POST", kOptionsPath, Reply::json(page(1, 20, "false", {2, 5})), 1);
    TableViewMultiSelect *popUp = open();
    ASSERT_TRUE(row(popUp, 1) && row(popUp, 1)->isChecked());
    ASSERT_TRUE(UiDriver::click(row(popUp, 1)));
    ASSERT_TRUE(UiDriver::click(row(popUp, 6)));
    EXPECT_EQ(ids(popUp->checkedValues), (QStringList{u"M5"_qs, u"M7"_qs}));

    const Reply answers[] = {Reply::json(page(1, 20, "false", {2, 5})), Reply::empty(500)};
    for (const Reply &answer : answers) {
        SCOPED_TRACE(answer.status);
        site.script("POST", kOptionsPath, answer, 1);
        popUp->refreshControl()->pull();
        ASSERT_TRUE(settle(popUp));
        if (platform::AlertController *said = platform::AlertController::topAlert(window.get())) {
            ASSERT_TRUE(said->triggerAction(said->actions().first()->title()));
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(popUp->tableView()->numberOfRows(0), 20);
        EXPECT_FALSE(row(popUp, 1)->isChecked()) << "the site's mark does not tick again a row the user unticked";
        EXPECT_TRUE(row(popUp, 4)->isChecked());
        EXPECT_TRUE(row(popUp, 6)->isChecked());
        EXPECT_EQ(ids(popUp->checkedValues), (QStringList{u"M5"_qs, u"M7"_qs}));
    }

    // Ticked again, it is the user's once more.
    ASSERT_TRUE(UiDriver::click(row(popUp, 1)));
    popUp->addButton()->trigger();
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(ids(handed.first()), (QStringList{u"M5"_qs, u"M7"_qs, u"M2"_qs}));
}

TEST_F(TableViewMultiSelectUiTest, MarksJoinOnlyBeforeTheFieldTookAChoiceAndAnEmptyFirstPageOffersToAskAgain)
{
    site.script("POST", kOptionsPath, Reply::json(page(1, 3, "false", {1, 3})), 1);
    TableViewMultiSelect *popUp = open({}, false, false);
    EXPECT_TRUE(popUp->checkedValues.isEmpty());
    navigation->popViewController(false);

    site.script("POST", kOptionsPath, Reply::json(R"({"options":[]})"), 1);
    TableViewMultiSelect *empty = open();
    platform::EmptyStatePage *noRows = platform::EmptyStatePage::of(empty->tableView());
    ASSERT_TRUE(noRows && noRows->isVisible());
    site.script("POST", kOptionsPath, Reply::json(page(1, 2, "false")), 1);
    ASSERT_TRUE(UiDriver::click(noRows->button()));
    ASSERT_TRUE(settle(empty));
    EXPECT_EQ(starts().last(), 0);
    EXPECT_EQ(empty->tableView()->numberOfRows(0), 2);

    // An empty next page inserts nothing and paging goes on.
    NFeedChoicePopUp::Options one{option("M1", "Model 1")};
    one.first().label = QStringList{u"Model 1"_qs};
    navigation->popViewController(false);
    site.script("POST", kOptionsPath, Reply::json(R"({"options":[],"hasNext":true})"), 1);
    TableViewMultiSelect *paged = open(one, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return starts().size() == 4; }));
    ASSERT_TRUE(settle(paged));
    EXPECT_EQ(paged->tableView()->numberOfRows(0), 1);
    EXPECT_TRUE(paged->loadMoreFooter()->hasMore());
}

// Rows handed out again for options of more or fewer columns show exactly their own pairs,
// one per value, name them so to a screen reader, and stand as high as their pairs: a row
// reused from one of three pairs loses the third.
TEST_F(TableViewMultiSelectUiTest, AReusedRowShowsItsOwnPairsWhateverTheirNumber)
{
    NFeedChoicePopUp::Options options;
    for (int i = 0; i < 60; ++i) {
        NFeedSelectDataHolder o;
        o.id = u"M"_qs + QString::number(i);
        QStringList values;
        for (int k = 0; k <= i % 3; ++k)
            values << QStringLiteral("V%1.%2").arg(i).arg(k);
        o.label = values;
        options.append(o);
    }
    TableViewMultiSelect *popUp = open(options);
    platform::TableView *table = popUp->tableView();
    const QStringList names{u"Model"_qs, u"Memory"_qs, QString()};
    for (const int target : {59, 0, 31, 2}) {
        SCOPED_TRACE(target);
        table->scrollToRow({0, target}, platform::TableView::ScrollPosition::Middle);
        QCoreApplication::processEvents();
        std::map<int, int> heightOfPairs;
        const QList<platform::IndexPath> visible = table->indexPathsForVisibleRows();
        ASSERT_GE(visible.size(), 3);
        for (const platform::IndexPath &p : visible) {
            TablenFeedMainCell *cell = row(popUp, p.row);
            ASSERT_NE(cell, nullptr);
            QStringList pairs, spoken;
            for (int k = 0; k <= p.row % 3; ++k) {
                const QString value = QStringLiteral("V%1.%2").arg(p.row).arg(k);
                pairs << names.at(k) + u": "_qs + value;
                spoken << (names.at(k).isEmpty() ? value : names.at(k) + u": "_qs + value);
            }
            EXPECT_EQ(cell->shownPairs(), pairs) << "row " << p.row;
            EXPECT_EQ(cell->accessibleName(), spoken.join(u", "_qs)) << "row " << p.row;
            const int height = table->rectForRow(p).height();
            const auto [kept, first] = heightOfPairs.emplace(int(pairs.size()), height);
            EXPECT_EQ(kept->second, height) << "row " << p.row << " is as high as the others of its pairs";
        }
        int lower = 0;
        for (const auto &[count, height] : heightOfPairs) {
            EXPECT_GT(height, lower) << count << " pairs";
            lower = height;
        }
    }
}

} // namespace
