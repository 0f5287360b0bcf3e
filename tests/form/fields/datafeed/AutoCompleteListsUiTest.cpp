/*
 * Drives the two autocomplete pop-ups through their widgets against a scripted fake site, and
 * checks the queries sent, the rows and ticks shown, and what the add button hands back. A pop-up
 * opened without options asks at once, so its reply has to be scripted before it is opened. The
 * pause after typing runs on a clock the test advances by hand, while replies arrive in real time,
 * so a search takes a clock step and then a wait. Chosen values come back through callbacks that
 * append to two lists on the fixture.
 */
#include "NFeedPopUpFixture.h"

#include "form/fields/datafeed/AutoCompletenFeedMultiSelect.h"
#include "form/fields/datafeed/AutoCompletenFeedSingleSelect.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/EmptyStatePage.h"
#include "platform/ui/RefreshControl.h"

#include <QColor>

#include <string>

namespace {

using platform::Json;
using testsite::Reply;

// A reply of count options "City 1" … with ids "C1" …; those in marked are marked.
std::string cities(int count, const std::string &prefix = "City", std::initializer_list<int> marked = {})
{
    // Numbering starts at 1 in ids, labels and marked alike: cities(2, "Prague") gives C1 "Prague
    // 1" and C2 "Prague 2". A count of 0 gives an empty options array. The prefix is pasted in
    // unescaped, so it must hold no quote or backslash.
    std::string options;
    for (int i = 1; i <= count; ++i) {
        const bool mark = std::find(marked.begin(), marked.end(), i) != marked.end();
        options += (i > 1 ? "," : "") + std::string(R"({"id":"C)") + std::to_string(i) + R"(","values":[")" + prefix
                   + " " + std::to_string(i) + R"("],"isSelected":)" + (mark ? "true" : "false") + "}";
    }
    return R"({"options":[)" + options + "]}";
}

// Sets the id and the HTML only; no attributed text is filled in here, despite the name.
NFeedSelectDataHolder rendered(const char *id, const char *html)
{
    NFeedSelectDataHolder o;
    o.id = QString::fromUtf8(id);
    o.labelHtml = QString::fromUtf8(html);
    return o;
}

// The two lists an autocomplete data-feed field is chosen on, asking the fake site as the
// user types.
class AutoCompleteListsUiTest : public NFeedPopUpFixture {
protected:
    // Called without options, this makes the pop-up query the site, so script a reply first. Each
    // hand-over adds one entry to handedMany, even when the chosen list is empty.
    AutoCompletenFeedMultiSelect *openMultiple(const NFeedChoicePopUp::Options &options = {},
                                               const NFeedChoicePopUp::Options &checked = {})
    {
        return push(new AutoCompletenFeedMultiSelect(options, fieldData("AUTOCOMPLETE"), checked,
                                                     [this](const NFeedChoicePopUp::Options &chosen) {
                                                         handedMany.append(chosen);
                                                     }));
    }

    // Leaving checked out means nothing is chosen yet, which lets a marked row preselect itself;
    // passing a holder keeps the marks from doing so.
    AutoCompletenFeedSingleSelect *openSingle(const NFeedChoicePopUp::Options &options = {},
                                              const std::optional<NFeedSelectDataHolder> &checked = std::nullopt)
    {
        return push(new AutoCompletenFeedSingleSelect(options, fieldData("AUTOCOMPLETE"), checked,
                                                      [this](const std::optional<NFeedSelectDataHolder> &chosen) {
                                                          handedOne.append(chosen);
                                                      }));
    }

    // The last row shown comes into view, as scrolling to the end does.
    void scrollToEnd(NFeedChoicePopUp *popUp)
    {
        platform::TableView *table = popUp->tableView();
        // Rows count from zero, so with 20 rows this scrolls to row 19; the table must have at
        // least one row. Running the event loop afterwards lets the next page be added before the
        // caller counts again.
        table->scrollToRow({0, table->numberOfRows(0) - 1}, platform::TableView::ScrollPosition::Bottom);
        QCoreApplication::processEvents();
    }

    // Gives one entry per query in the order the site recorded them, so its size also counts the
    // queries.
    QStringList sentInputs() const
    {
        QStringList inputs;
        for (const auto &sent : site.requestsTo(kOptionsPath))
            inputs.append(parsed(sent.body)["userInput"].stringValue());
        return inputs;
    }

    QList<NFeedChoicePopUp::Options> handedMany;
    // An empty outer list means the callback never ran; an entry holding no value means the user
    // handed over a cleared choice.
    QList<std::optional<NFeedSelectDataHolder>> handedOne;
};

TEST_F(AutoCompleteListsUiTest, TypingAsksTheSiteWithTheTextAfterThePauseAndShowsTheRowsOfTheNewestReply)
{
    site.script("POST", kOptionsPath, Reply::json(cities(3)), 1);
    AutoCompletenFeedSingleSelect *popUp = openSingle();
    ASSERT_EQ(sentInputs(), QStringList{QString()}) << "handed nothing, it asks at once with no text";
    const Json first = parsed(site.requestsTo(kOptionsPath)[0].body);
    EXPECT_FALSE(first.contains(QStringLiteral("length"))) << "the rows are paged here, not by the site";
    EXPECT_EQ(first["formData"].toText(), QStringLiteral(R"({"customfield_1":[]})"));

    QLineEdit *bar = popUp->searchView()->searchBar();
    UiDriver::type(bar, u"pr"_qs);
    // Stops one millisecond short of the pause, so the count must still be 1. The single
    // millisecond added below completes the pause and sends "pr".
    services->clock().advance(SearchView::debounceMs - 1);
    EXPECT_EQ(sentInputs().size(), 1) << "not before the pause";
    // Scripted between the two clock steps, so the reply is in place before the query can leave.
    site.script("POST", kOptionsPath, Reply::json(cities(2, "Prague")), 1);
    services->clock().advance(1);
    ASSERT_TRUE(settle(popUp));
    EXPECT_EQ(sentInputs(), (QStringList{QString(), u"pr"_qs}));
    EXPECT_EQ(shownTexts(popUp), (QStringList{u"Prague 1"_qs, u"Prague 2"_qs})) << "the add-on filtered; nothing is hidden here";

    site.script("POST", kOptionsPath, Reply::json(cities(3)), 1);
    search(popUp, QString());
    ASSERT_TRUE(settle(popUp));
    EXPECT_EQ(sentInputs().last(), QString()) << "cleared, it asks with no text";

    // A slow answer to "a" arrives after a quick one to "ab": the rows are those of "ab". The two
    // asks travel on connections of their own and may reach the site in either order, so each
    // is answered by what it asks for, not by when it came.
    site.route("POST", kOptionsPath, [](const testsite::RecordedRequest &request) {
        if (parsed(request.body)["userInput"].stringValue() == u"ab"_qs)
            return Reply::json(cities(1, "Ab"));
        // Four "Aa" rows against one "Ab" row make it plain which reply the list shows, and the
        // 400 ms delay makes this one land last.
        Reply slow = Reply::json(cities(4, "Aa"));
        slow.delayMs = 400;
        return slow;
    });
    search(popUp, u"a"_qs);
    // Typing adds to the "a" already in the bar, so the next query carries "ab".
    UiDriver::type(bar, u"b"_qs);
    services->clock().advance(SearchView::debounceMs);
    // The five queries are the opening one, "pr", the cleared text, "a" and "ab". Waiting for all
    // of them proves that "a" really was asked and not merely skipped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return site.requestsTo(kOptionsPath).size() == 5; }));
    ASSERT_TRUE(settle(popUp));
    // Outlasts the 400 ms delay, so the late reply to "a" has had time to arrive. Without this
    // wait the check below could pass before the old rows had a chance to replace the new ones.
    QTest::qWait(600);
    EXPECT_EQ(shownTexts(popUp), QStringList{u"Ab 1"_qs});
}

TEST_F(AutoCompleteListsUiTest, ItShowsTwentyRowsAtATimeFromOneReplyAndAsksNothingForOptionsHandedOver)
{
    // 45 options make two full pages and a partial one, so the row count goes 20, 40, 45.
    site.script("POST", kOptionsPath, Reply::json(cities(45)), 1);
    AutoCompletenFeedMultiSelect *popUp = openMultiple();
    platform::TableView *table = popUp->tableView();
    EXPECT_EQ(table->numberOfRows(0), 20);
    scrollToEnd(popUp);
    EXPECT_EQ(table->numberOfRows(0), 40);
    scrollToEnd(popUp);
    EXPECT_EQ(table->numberOfRows(0), 45);
    // One more scroll with everything already shown must neither add rows nor send a query.
    scrollToEnd(popUp);
    EXPECT_EQ(table->numberOfRows(0), 45);
    EXPECT_EQ(site.requestsTo(kOptionsPath).size(), 1u) << "one query for every page";
    navigation->popViewController(false);

    NFeedChoicePopUp::Options twenty;
    // The loop builds 21 options and the last is dropped, leaving exactly one full page, "Handed
    // 1" to "Handed 20". The byte arrays are temporaries that live until the whole append
    // statement ends, so their pointers stay valid while rendered() copies the text.
    for (int i = 1; i <= 21; ++i)
        twenty.append(rendered(QByteArray::number(i).constData(), QByteArray("Handed ").append(QByteArray::number(i)).constData()));
    twenty.removeLast();
    AutoCompletenFeedSingleSelect *handed = openSingle(twenty);
    EXPECT_EQ(handed->tableView()->numberOfRows(0), 20);
    // A full first page scrolled to its end is the point where a list might look for more rows;
    // the request count below stays at the 1 from the first pop-up.
    scrollToEnd(handed);
    EXPECT_EQ(handed->tableView()->numberOfRows(0), 20);
    EXPECT_EQ(site.requestsTo(kOptionsPath).size(), 1u) << "twenty handed over: no query";
}

TEST_F(AutoCompleteListsUiTest, SeveralChoicesAChosenOptionFoundAgainShowsTickedAndATapRemovesIt)
{
    // A is marked in the reply, yet the several-choice list leaves it unticked; the one-choice
    // list would preselect it.
    site.script("POST", kOptionsPath, Reply::json(R"({"options":[{"id":"A","values":["<b>Alpha</b>"],"isSelected":true},)"
                                                  R"({"id":"B","values":["Beta"]}]})"), 1);
    AutoCompletenFeedMultiSelect *popUp = openMultiple();
    EXPECT_EQ(ticks(popUp), (QList<bool>{false, false})) << "the reply's marks choose nothing here";
    // Three taps end on ticked. If unticking failed to remove the record, more than one would be
    // left in checkedValues.
    ASSERT_TRUE(UiDriver::click(cell(popUp, 1)->checkBoxImage()));
    ASSERT_TRUE(UiDriver::click(cell(popUp, 1)->checkBoxImage()));
    ASSERT_TRUE(UiDriver::click(cell(popUp, 1)->checkBoxImage()));
    ASSERT_EQ(popUp->checkedValues.size(), 1) << "ticked, unticked, ticked: one record";

    // Beta was row 1 and is now row 0 of a new reply, so its tick cannot come from the row's
    // position.
    site.script("POST", kOptionsPath, Reply::json(R"({"options":[{"id":"B","values":["Beta"]}]})"), 1);
    search(popUp, u"be"_qs);
    ASSERT_TRUE(settle(popUp));
    EXPECT_EQ(ticks(popUp), QList<bool>{true}) << "found again, it shows chosen";
    ASSERT_TRUE(UiDriver::click(cell(popUp, 0)->checkBoxImage()));
    EXPECT_TRUE(popUp->checkedValues.isEmpty());
    // The tap before this one emptied the choice, so Beta is ticked again to give the add button
    // something to hand over.
    ASSERT_TRUE(UiDriver::click(cell(popUp, 0)->checkBoxImage()));
    popUp->addButton()->trigger();
    ASSERT_EQ(handedMany.size(), 1);
    ASSERT_EQ(handedMany[0].size(), 1);
    // The chosen option goes back in the chips' look.
    const platform::AttributedString &chip = *handedMany[0][0].attributedString;
    EXPECT_EQ(chip.string(), u"Beta"_qs);
    EXPECT_EQ(chip.formatAt(0).foreground().color(), QColor(Qt::white));
    EXPECT_EQ(chip.formatAt(0).font().pixelSize(), 16);
}

TEST_F(AutoCompleteListsUiTest, OneChoiceTheFirstMarkPreselectsOnlyAnEmptyChoiceAndTheChosenRowTappedClearsIt)
{
    // B and C are both marked, but one choice can hold only one of them, so B wins by coming
    // first.
    const char *marked = R"({"options":[{"id":"A","values":["Alpha"]},{"id":"B","values":["Beta"],"isSelected":true},)"
                         R"({"id":"C","values":["Gamma"],"isSelected":true}]})";
    site.script("POST", kOptionsPath, Reply::json(marked), 1);
    AutoCompletenFeedSingleSelect *popUp = openSingle();
    EXPECT_EQ(ticks(popUp), (QList<bool>{false, true, false})) << "the first marked";
    navigation->popViewController(false);
    EXPECT_TRUE(handedOne.isEmpty()) << "back hands nothing";

    site.script("POST", kOptionsPath, Reply::json(marked), 1);
    NFeedSelectDataHolder chosen = rendered("A", "Alpha");
    // The same reply now meets a choice already made: A stays ticked although B and C are the
    // marked ones.
    popUp = openSingle({}, chosen);
    EXPECT_EQ(ticks(popUp), (QList<bool>{true, false, false})) << "a choice stands over the marks";
    // Here a tap on the row's text changes the choice. Tapping the chosen row clears it without
    // moving the choice to another row.
    ASSERT_TRUE(UiDriver::click(cell(popUp, 0)->textView()));
    EXPECT_EQ(ticks(popUp), (QList<bool>{false, false, false}));
    popUp->addButton()->trigger();
    ASSERT_EQ(handedOne.size(), 1);
    EXPECT_FALSE(handedOne[0].has_value());
}

TEST_F(AutoCompleteListsUiTest, OneChoiceTheUserClearedStaysClearedWhenAPullOrASearchMarksARowAgain)
{
    const char *marked = R"({"options":[{"id":"A","values":["Alpha"]},{"id":"B","values":["Beta"],"isSelected":true}]})";
    site.script("POST", kOptionsPath, Reply::json(marked), 1);
    AutoCompletenFeedSingleSelect *popUp = openSingle();
    ASSERT_EQ(ticks(popUp), (QList<bool>{false, true}));
    // Unticks the preselected Beta. The choice is now as empty as it was on opening, so emptiness
    // alone cannot decide whether a mark may preselect; the user's clearing has to count as well.
    ASSERT_TRUE(UiDriver::click(cell(popUp, 1)->textView()));
    ASSERT_EQ(ticks(popUp), (QList<bool>{false, false}));

    site.script("POST", kOptionsPath, Reply::json(marked), 1);
    // A pull and a search are separate ways to load again, and both bring back the marked Beta, so
    // each is checked on its own.
    popUp->refreshControl()->pull();
    ASSERT_TRUE(settle(popUp));
    EXPECT_EQ(ticks(popUp), (QList<bool>{false, false})) << "after the pull";
    site.script("POST", kOptionsPath, Reply::json(marked), 1);
    search(popUp, u"a"_qs);
    ASSERT_TRUE(settle(popUp));
    EXPECT_EQ(ticks(popUp), (QList<bool>{false, false})) << "after a search";
    popUp->addButton()->trigger();
    ASSERT_EQ(handedOne.size(), 1);
    EXPECT_FALSE(handedOne[0].has_value());
}

TEST_F(AutoCompleteListsUiTest, AFailureShowsItsPageButAFailedPullKeepsTheRows)
{
    // The first load fails while there are no rows to keep, so the failure page takes the list's
    // place.
    site.script("POST", kOptionsPath, Reply::empty(500), 1);
    AutoCompletenFeedSingleSelect *popUp = openSingle();
    platform::EmptyStatePage *page = platform::EmptyStatePage::of(popUp->tableView());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->isVisible(); }));
    EXPECT_EQ(page->title(), Bundle::localized(u"internalServerError"_qs));

    site.script("POST", kOptionsPath, Reply::json(cities(2)), 1);
    // The page's button repeats the query, so the good reply is scripted before the click.
    ASSERT_TRUE(UiDriver::click(page->button()));
    ASSERT_TRUE(settle(popUp));
    EXPECT_EQ(shownTexts(popUp), (QStringList{u"City 1"_qs, u"City 2"_qs}));

    site.script("POST", kOptionsPath, Reply::empty(500), 1);
    popUp->refreshControl()->pull();
    // Checked straight after the pull, since the end of the load switches the indicator off again.
    EXPECT_TRUE(popUp->refreshControl()->isRefreshing());
    ASSERT_TRUE(settle(popUp));
    EXPECT_FALSE(popUp->refreshControl()->isRefreshing());
    EXPECT_EQ(shownTexts(popUp), (QStringList{u"City 1"_qs, u"City 2"_qs}));
    // Either no page at all or a hidden one will do; the first operand keeps a null page from
    // being dereferenced.
    EXPECT_FALSE(platform::EmptyStatePage::of(popUp->tableView()) && platform::EmptyStatePage::of(popUp->tableView())->isVisible());

    // A reply that succeeds with no options also shows a page, but under its own title and not the
    // error's.
    site.script("POST", kOptionsPath, Reply::json(R"({"options":[]})"), 1);
    search(popUp, u"zz"_qs);
    ASSERT_TRUE(settle(popUp));
    platform::EmptyStatePage *empty = platform::EmptyStatePage::of(popUp->tableView());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->title(), Bundle::localized(u"nonFeed"_qs));
}

TEST_F(AutoCompleteListsUiTest, ARowHandedWithOnlyItsHtmlIsRenderedOnceShownInTheListsStyleSheet)
{
    AutoCompletenFeedSingleSelect *popUp = openSingle({option("A", "<b>Alpha</b> city"), option("B", "Beta")});
    // Rendering finishes some time after opening, so the test waits first for the record to get
    // its text and then for the cell to show it. Trimming leaves whitespace around the text out of
    // the comparison.
    ASSERT_TRUE(QTest::qWaitFor([&] { return popUp->tableValue[0].attributedString.has_value(); }));
    EXPECT_EQ(popUp->tableValue[0].attributedString->string().trimmed(), u"Alpha city"_qs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownTexts(popUp).first().trimmed() == u"Alpha city"_qs; }))
        << "the cell shows the text, not its markup";
}

} // namespace
