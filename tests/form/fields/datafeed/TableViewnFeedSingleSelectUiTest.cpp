#include "OptionTableFixture.h"

#include "form/fields/datafeed/TableViewnFeedSingleSelect.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/EmptyStatePage.h"
#include "platform/ui/LoadMoreFooter.h"
#include "platform/ui/RefreshControl.h"

namespace {

using testsite::Reply;

// The table a TABLE data-feed field that takes one option is chosen on, paged by the fake
// site.
class TableViewnFeedSingleSelectUiTest : public OptionTableFixture {
protected:
    TableViewnFeedSingleSelect *open(const NFeedChoicePopUp::Options &rows = {}, bool hasNext = false,
                                     const std::optional<NFeedSelectDataHolder> &value = std::nullopt)
    {
        return push(new TableViewnFeedSingleSelect(rows, {u"Model"_qs, u"Memory"_qs}, hasNext, fieldData("TABLE"),
                                                   value,
                                                   [this](const std::optional<NFeedSelectDataHolder> &chosen) {
                                                       handed.append(chosen);
                                                   }));
    }

    static NFeedSelectDataHolder model(int n)
    {
        NFeedSelectDataHolder o;
        o.id = u"M"_qs + QString::number(n);
        o.label = QStringList{u"Model "_qs + QString::number(n), QString::number(n) + u" GB"_qs};
        return o;
    }

    QList<std::optional<NFeedSelectDataHolder>> handed;
};

TEST_F(TableViewnFeedSingleSelectUiTest, TheFirstMarkIsTheChoiceUnlessTheFieldHandedOneAndTappingItClearsIt)
{
    struct Case {
        const char *what;
        std::optional<NFeedSelectDataHolder> handedOver;
        int checkedRow;
    };
    const Case cases[] = {
        {"nothing handed over: the first of two marks", std::nullopt, 1},
        {"a value handed over stays over the marks", model(4), 3},
    };
    for (const Case &c : cases) {
        site.script("POST", kOptionsPath, Reply::json(page(1, 5, "false", {2, 3})), 1);
        TableViewnFeedSingleSelect *popUp = open({}, false, c.handedOver);
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(row(popUp, i)) << c.what;
            EXPECT_EQ(row(popUp, i)->isChecked(), i == c.checkedRow) << c.what << ", row " << i;
        }
        ASSERT_TRUE(UiDriver::click(row(popUp, c.checkedRow)));
        EXPECT_FALSE(row(popUp, c.checkedRow)->isChecked()) << c.what;
        popUp->addButton()->trigger();
        ASSERT_FALSE(handed.isEmpty());
        EXPECT_FALSE(handed.last().has_value()) << c.what << ": done reports none";
        navigation->popViewController(false);
    }
}

TEST_F(TableViewnFeedSingleSelectUiTest, ATapMovesTheMarkARowWithoutIdIgnoresItAndDoneHandsBackTheRow)
{
    site.script("POST", kOptionsPath,
                Reply::json(R"({"columnNames":["Model","Memory"],"options":[)"
                            R"({"id":"a","values":["A","8 GB"]},)"
                            R"({"values":["No id",""],"isSelected":true},)"
                            R"({"id":"b","values":["B","16 GB"]}]})"),
                1);
    TableViewnFeedSingleSelect *popUp = open();
    ASSERT_EQ(popUp->tableView()->numberOfRows(0), 3);
    EXPECT_FALSE(row(popUp, 1)->isChecked()) << "a row without id is never checked, marked or not";
    EXPECT_EQ(row(popUp, 1)->shownPairs(), (QStringList{u"Model: No id"_qs, u"Memory: --"_qs}));
    ASSERT_TRUE(UiDriver::click(row(popUp, 0)));
    ASSERT_TRUE(UiDriver::click(row(popUp, 1)));
    ASSERT_TRUE(UiDriver::click(row(popUp, 2)));
    EXPECT_FALSE(row(popUp, 0)->isChecked());
    EXPECT_FALSE(row(popUp, 1)->isChecked());
    EXPECT_TRUE(row(popUp, 2)->isChecked());
    popUp->addButton()->trigger();
    ASSERT_EQ(handed.size(), 1);
    ASSERT_TRUE(handed.first().has_value());
    EXPECT_EQ(handed.first()->id, u"b"_qs);
    EXPECT_EQ(handed.first()->label, (QStringList{u"B"_qs, u"16 GB"_qs})) << "every column goes back with it";
}

TEST_F(TableViewnFeedSingleSelectUiTest, ItPagesAsTheOtherTableDoesAndAPullKeepsTheChoice)
{
    NFeedChoicePopUp::Options twenty;
    for (int i = 1; i <= 20; ++i)
        twenty.append(model(i));
    TableViewnFeedSingleSelect *popUp = open(twenty, true, model(2));
    EXPECT_TRUE(site.requestsTo(kOptionsPath).empty()) << "20 rows handed over are the first page";
    site.script("POST", kOptionsPath, Reply::json(page(21, 20, "true", {25})), 1);
    scrollToEnd(popUp);
    EXPECT_EQ(starts(), QList<int>{20});
    EXPECT_EQ(popUp->tableView()->numberOfRows(0), 40);
    EXPECT_EQ(popUp->checkedValue->id, u"M2"_qs) << "a later page's mark leaves the choice alone";

    site.script("POST", kOptionsPath, Reply::json(page(1, 20, "false")), 1);
    popUp->refreshControl()->pull();
    EXPECT_EQ(popUp->tableView()->numberOfRows(0), 0) << "a pull empties the table at once";
    ASSERT_TRUE(settle(popUp));
    EXPECT_EQ(starts(), (QList<int>{20, 0}));
    EXPECT_EQ(popUp->tableView()->numberOfRows(0), 20);
    ASSERT_TRUE(row(popUp, 1));
    EXPECT_TRUE(row(popUp, 1)->isChecked()) << "the choice survives the pull";
    EXPECT_FALSE(popUp->loadMoreFooter()->hasMore());
}

TEST_F(TableViewnFeedSingleSelectUiTest, AFailedPullGivesBackTheRowsAndTheirPagingAndSaysWhy)
{
    NFeedChoicePopUp::Options twenty;
    for (int i = 1; i <= 20; ++i)
        twenty.append(model(i));
    TableViewnFeedSingleSelect *popUp = open(twenty, true, model(3));
    const bool more = popUp->loadMoreFooter()->hasMore();
    site.script("POST", kOptionsPath, Reply::empty(500), 1);
    popUp->refreshControl()->pull();
    ASSERT_TRUE(settle(popUp));
    EXPECT_EQ(starts(), QList<int>{0});
    EXPECT_EQ(popUp->tableView()->numberOfRows(0), 20) << "the rows the user was looking at";
    ASSERT_TRUE(row(popUp, 2));
    EXPECT_TRUE(row(popUp, 2)->isChecked());
    EXPECT_FALSE(popUp->refreshControl()->isRefreshing());
    platform::AlertController *said = platform::AlertController::topAlert(window.get());
    ASSERT_NE(said, nullptr) << "a failed pull says why";
    EXPECT_FALSE(said->alertTitle().isEmpty() && said->message().isEmpty());
    ASSERT_TRUE(said->triggerAction(said->actions().first()->title()));
    QCoreApplication::processEvents();

    EXPECT_EQ(popUp->loadMoreFooter()->hasMore(), more) << "paging stands where it was";
}

TEST_F(TableViewnFeedSingleSelectUiTest, AChoiceTheUserClearedStaysClearedThroughAPullOrALaterPage)
{
    site.script("POST", kOptionsPath, Reply::json(page(1, 20, "true", {2})), 1);
    TableViewnFeedSingleSelect *popUp = open();
    ASSERT_TRUE(row(popUp, 1) && row(popUp, 1)->isChecked()) << "the site's mark";
    ASSERT_TRUE(UiDriver::click(row(popUp, 1)));
    ASSERT_FALSE(popUp->checkedValue.has_value());

    // The site marks a row of the next page, then the first page's again.
    site.script("POST", kOptionsPath, Reply::json(page(21, 5, "false", {22})), 1);
    scrollToEnd(popUp);
    ASSERT_EQ(popUp->tableView()->numberOfRows(0), 25);
    EXPECT_FALSE(popUp->checkedValue.has_value()) << "a later page's mark";
    site.script("POST", kOptionsPath, Reply::json(page(1, 20, "true", {2})), 1);
    popUp->refreshControl()->pull();
    ASSERT_TRUE(settle(popUp));
    ASSERT_TRUE(row(popUp, 1));
    EXPECT_FALSE(row(popUp, 1)->isChecked()) << "the pull's mark";
    popUp->addButton()->trigger();
    ASSERT_EQ(handed.size(), 1);
    EXPECT_FALSE(handed.first().has_value());
}

TEST_F(TableViewnFeedSingleSelectUiTest, AFailedFirstPageOrOneThatIsNoObjectStopsTheIndicatorAndOffersToAskAgain)
{
    const struct {
        const char *what;
        Reply reply;
    } cases[] = {
        {"a failure", Reply::empty(500)},
        {"JSON that is no object", Reply::json("[1,2]")},
    };
    for (const auto &c : cases) {
        site.clearRequests();
        site.script("POST", kOptionsPath, c.reply, 1);
        TableViewnFeedSingleSelect *popUp = open();
        EXPECT_FALSE(popUp->activityIndicatorView()->isAnimating()) << c.what;
        platform::EmptyStatePage *shown = platform::EmptyStatePage::of(popUp->tableView());
        ASSERT_TRUE(shown && shown->isVisible()) << c.what;
        site.script("POST", kOptionsPath, Reply::json(page(1, 3, "false")), 1);
        ASSERT_TRUE(UiDriver::click(shown->button()));
        ASSERT_TRUE(settle(popUp));
        EXPECT_EQ(starts(), (QList<int>{0, 0})) << c.what;
        EXPECT_EQ(popUp->tableView()->numberOfRows(0), 3) << c.what;
        navigation->popViewController(false);
    }
}

} // namespace
