/*
 * Drives the several-column data-feed field from reply to reported value. An option is an id with
 * one text per column; a column groups the options left by the choices before it into one entry
 * per text, and a choice in the last column reports ids to the form. Choosing or clearing higher
 * up has to undo what was built below it. The tests follow that path through narrowing, id order,
 * configuration, clearing, reloads for a changed parent, overlapping loads, title and description,
 * and recovery after a failure. Most wait for the load to settle, tap real rows, then compare the
 * offered entries and the reports.
 */
#include "NFeedMultiColumnsFixture.h"

#include "form/fields/choice/MultiSelect.h"
#include "form/fields/choice/SingleSelect.h"
#include "form/fields/choice/SingleSelectWidget.h"
#include "platform/ui/ActivityIndicator.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>

#include <functional>
#include <vector>

namespace {

using platform::Json;
using testsite::Reply;

// Three options over two columns: A (x, p), B (x, q), C (y, p).
constexpr const char *kThree =
    R"({"options":[{"id":"A","values":["x","p"]},{"id":"B","values":["x","q"]},{"id":"C","values":["y","p"]}]})";

class NFeedMultiColumnsUiTest : public NFeedMultiColumnsFixture {};

TEST_F(NFeedMultiColumnsUiTest, EachColumnOffersTheTextsLeftByTheChoicesAboveItAndTheLastOneReportsItsIds)
{
    auto site = field(feed("2"), kThree);
    ASSERT_TRUE(settled(*site));
    ASSERT_EQ(row(*site)->columnRows().size(), 2);

    platform::AlertController *list = openColumn(*site, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(shownLabels(list), (QStringList{u"x"_qs, u"y"_qs}));
    // A and B share the text x, so they make one entry, with the later option of the reply first:
    // B, then A. C is alone under y.
    EXPECT_EQ(offered(*site, 0), (QStringList{u"x=B,A"_qs, u"y=C"_qs}));
    // On a single-choice list "select" closes it with nothing tapped, so no choice is made and the
    // column can be opened again below.
    list->triggerAction(Bundle::localized(QStringLiteral("select")));
    ASSERT_TRUE(closed());

    ASSERT_TRUE(choose(*site, 0, {u"x"_qs}));
    EXPECT_TRUE(reports.isEmpty()) << "a partial choice leaves the field empty, as it was";
    list = openColumn(*site, 1);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(shownLabels(list), (QStringList{u"p"_qs, u"q"_qs}));
    // Choosing x leaves A and B. C has p too, but it stands under y, so the p entry holds A alone.
    EXPECT_EQ(offered(*site, 1), (QStringList{u"p=A"_qs, u"q=B"_qs}));
    list->triggerAction(Bundle::localized(QStringLiteral("select")));
    ASSERT_TRUE(closed());

    ASSERT_TRUE(choose(*site, 1, {u"q"_qs}));
    EXPECT_EQ(reports, QList<QStringList>{QStringList{u"B"_qs}});
    // Choosing doesn't rebuild the columns, so this widget can be kept and read again after the
    // next choice.
    auto *last = qobject_cast<SingleSelectWidget *>(columnRow(*site, 1));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->textViewValue()->text(), u"q"_qs);

    // x again: the column under it empties and so does the field.
    ASSERT_TRUE(choose(*site, 0, {u"x"_qs}));
    // Tapping the text already chosen counts as a new choice: after the report of B comes a
    // second, empty one.
    EXPECT_EQ(reports.size(), 2);
    EXPECT_EQ(reports.last(), QStringList());
    EXPECT_EQ(last->textViewValue()->text(), QString());
    EXPECT_FALSE(site->columns().at(1)->hasChoice());
}

TEST_F(NFeedMultiColumnsUiTest, TheLastColumnReportsEveryIdOfASingleEntryAndTheFirstIdOfEachOfSeveral)
{
    // Three options share both texts: one entry each, the last of the reply first; an id
    // holding ", " stays one id.
    auto single = field(feed("2"), R"({"options":[{"id":"o1","values":["r","s"]},{"id":"o2","values":["r","s"]},)"
                                     R"({"id":"Smith, John","values":["r","s"]}]})");
    ASSERT_TRUE(settled(*single));
    ASSERT_TRUE(choose(*single, 0, {u"r"_qs}));
    ASSERT_TRUE(choose(*single, 1, {u"s"_qs}));
    // The ids run from the last option of the reply to the first. Joined by a comma alone, "Smith,
    // John" can still be seen as one id with its inner comma and space.
    EXPECT_EQ(offered(*single, 1), QStringList{u"s=Smith, John,o2,o1"_qs});
    ASSERT_EQ(reports.size(), 1);
    // A single choice stands for all the options that share its texts, so the three ids go out
    // together in one report.
    EXPECT_EQ(reports.last(), (QStringList{u"Smith, John"_qs, u"o2"_qs, u"o1"_qs}));

    // "isMultiple" absent: several-choice columns; two entries chosen in the last.
    records.clear();
    // The second field has the same id as the first. With the old record gone the row lookup finds
    // the new one, and with the old reports gone the checks below see only what this field
    // reported.
    reports.clear();
    auto several = field(feed("2", nullptr), R"({"options":[{"id":"a","values":["r","u"]},{"id":"b","values":["r","v"]},)"
                                             R"({"id":"c","values":["r","v"]}]})");
    ASSERT_TRUE(settled(*several));
    ASSERT_TRUE(qobject_cast<MultiSelect *>(several->columns().at(0).get()));
    ASSERT_TRUE(choose(*several, 0, {u"r"_qs}));
    ASSERT_TRUE(choose(*several, 1, {u"u"_qs, u"v"_qs}));
    ASSERT_FALSE(reports.isEmpty());
    // Each chosen entry gives one id. The entry u holds only a; v holds c and b, the later option
    // first, so it gives c and b is not reported.
    EXPECT_EQ(reports.last(), (QStringList{u"a"_qs, u"c"_qs}));
}

TEST_F(NFeedMultiColumnsUiTest, AColumnIsNarrowedByTheLastEarlierColumnThatHasAChoice)
{
    auto site = field(feed("3"), R"({"options":[{"id":"A","values":["x","p","1"]},{"id":"B","values":["y","p","2"]},)"
                                 R"({"id":"C","values":["x","q","3"]}]})");
    ASSERT_TRUE(settled(*site));
    ASSERT_TRUE(choose(*site, 0, {u"x"_qs}));
    platform::AlertController *list = openColumn(*site, 2);
    ASSERT_NE(list, nullptr);
    // The middle column has no choice, so the x in the first one still decides. A and C have x,
    // which leaves 1 and 3; B, with its 2, has y.
    EXPECT_EQ(shownLabels(list), (QStringList{u"1"_qs, u"3"_qs}));
    list->triggerAction(Bundle::localized(QStringLiteral("select")));
    ASSERT_TRUE(closed());

    ASSERT_TRUE(choose(*site, 1, {u"q"_qs}));
    list = openColumn(*site, 2);
    ASSERT_NE(list, nullptr);
    // q is now the nearest choice above the last column. Only C has it, so 1, which came from A
    // under p, is gone.
    EXPECT_EQ(shownLabels(list), QStringList{u"3"_qs}) << "the nearer column narrows";
}

TEST_F(NFeedMultiColumnsUiTest, TheColumnCountAndKindComeFromTheConfigurationAndMissingTextsAreEntriesOfTheirOwn)
{
    // columns is raw JSON. 2.0 counts as the whole number 2, while zero, a negative, a fraction, a
    // quoted number and 51 build no columns at all. An absent "isMultiple" gives several-choice
    // columns, just as true does.
    const struct {
        std::string columns;
        const char *multiple;
        int built;
        bool several;
    } cases[] = {
        {"0", "false", 0, false}, {"2", "false", 2, false}, {"2", "true", 2, true}, {"2", nullptr, 2, true},
        {"2.0", "false", 2, false}, {"2.5", "false", 0, false}, {"-1", "false", 0, false},
        {"51", "false", 0, false}, {"\"2\"", "false", 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.columns + " " + (c.multiple ? c.multiple : "absent"));
        // Every case builds a field with the same id, so the previous record has to leave the list
        // before row() is asked for the new one.
        records.clear();
        auto built = field(feed(c.columns, c.multiple), R"({"options":[{"id":"A","values":["x"]},{"id":"B","values":["x",null]},)"
                                                        R"({"values":["z","w"]},{"id":"C","values":[]}]})");
        ASSERT_TRUE(settled(*built));
        ASSERT_EQ(built->columns().size(), c.built);
        EXPECT_EQ(row(*built)->columnRows().size(), c.built);
        // Without columns there is nothing to open, and the checks below would index into an empty
        // list.
        if (c.built == 0)
            continue;
        EXPECT_EQ(qobject_cast<MultiSelect *>(built->columns().at(0).get()) != nullptr, c.several);
        EXPECT_EQ(qobject_cast<SingleSelect *>(built->columns().at(0).get()) != nullptr, !c.several);
        // Nothing is chosen in the first column, so no option is narrowed away. The w of the
        // option without an id would show up here if such an option were let in.
        platform::AlertController *list = openColumn(*built, 1);
        ASSERT_NE(list, nullptr);
        // Neither A nor B has a text there: one entry without a text holds both; an option
        // without an id or texts is never offered.
        EXPECT_EQ(offered(*built, 1), QStringList{u"-=B,A"_qs});
        // The two kinds of list are closed by different buttons when nothing is to be chosen.
        list->triggerAction(Bundle::localized(QString::fromLatin1(c.several ? "cancel" : "select")));
        ASSERT_TRUE(closed());
    }
}

TEST_F(NFeedMultiColumnsUiTest, AColumnsClearButtonTakesItsChoiceBackAndOtherwiseOpensWhatTheColumnsAboveLeave)
{
    auto site = field(feed("2"), kThree);
    ASSERT_TRUE(settled(*site));
    ASSERT_TRUE(choose(*site, 0, {u"x"_qs}));
    ASSERT_TRUE(choose(*site, 1, {u"q"_qs}));
    EXPECT_EQ(reports.last(), QStringList{u"B"_qs});

    FieldWidget *last = columnRow(*site, 1);
    // The button acts by the column's state: with a choice in place it takes the choice back and
    // opens no list.
    ASSERT_TRUE(UiDriver::click(last->chrome()->buttonAccessorie()));
    EXPECT_EQ(reports.last(), QStringList()) << "cleared counts as no choice";
    // The selected values are keyed by column number. Clearing the last column removes only its
    // own key, and the x above it stays chosen.
    EXPECT_FALSE(site->selectedValues().contains(1));
    EXPECT_TRUE(site->selectedValues().contains(0));

    // Empty, the same button opens the column's entries under the choice above it.
    ASSERT_TRUE(UiDriver::click(last->chrome()->buttonAccessorie()));
    platform::AlertController *list = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (list = platform::AlertController::topAlert(window.get())) != nullptr; }));
    EXPECT_EQ(shownLabels(list), (QStringList{u"p"_qs, u"q"_qs}));
    list->triggerAction(Bundle::localized(QStringLiteral("select")));
    ASSERT_TRUE(closed());

    // Another choice above: the entries built under x are no longer offered, by either way in.
    ASSERT_TRUE(choose(*site, 1, {u"q"_qs}));
    // Choosing y empties the column under it, which had q, and the field reports that it is empty
    // again.
    ASSERT_TRUE(choose(*site, 0, {u"y"_qs}));
    EXPECT_EQ(reports.last(), QStringList());
    EXPECT_TRUE(site->columns().at(1)->arrayValues.isEmpty()) << "nothing left of the entries under x";
    // Opened by the button and not by the title, which choose and openColumn use. Both ways have
    // to build the entries afresh from the choice now above.
    ASSERT_TRUE(UiDriver::click(last->chrome()->buttonAccessorie()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return (list = platform::AlertController::topAlert(window.get())) != nullptr; }));
    // The cell is tapped directly further down, without openColumn, so the wait for visible
    // content has to be done here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->contentViewController()->view()->isVisible(); }, 3000));
    EXPECT_EQ(shownLabels(list), QStringList{u"p"_qs});
    auto *single = qobject_cast<SingleSelectPopUp *>(list->contentViewController());
    ASSERT_NE(single, nullptr);
    ASSERT_TRUE(UiDriver::click(single->tableView()->cellForRow({0, 0})));
    ASSERT_TRUE(closed());
    // The label p exists under x and under y. Reporting C shows that the tapped row was tied to
    // the new entries, though its text is the same as before.
    EXPECT_EQ(reports.last(), QStringList{u"C"_qs}) << "y / p is C, not the A of x / p";
}

TEST_F(NFeedMultiColumnsUiTest, TheFirstQueryMapsTheOwnIdAndEveryParentToNothingAndAParentChangeBuildsNewColumns)
{
    // Inside this test site is the field, which hides the fixture's member of that name;
    // this->site is the fake server.
    auto site = field(feed("2", "false", R"(["customfield_9","customfield_8"])"), kThree);
    ASSERT_TRUE(settled(*site));
    // This query went out while the field was being built, before the form had handed over any
    // values. The field's own id and both parents are still named, each with an empty array.
    const Json first = sentQuery(0);
    EXPECT_EQ(first["formData"], parsed(R"({"customfield_1":[],"customfield_9":[],"customfield_8":[]})"));
    EXPECT_EQ(first["customFieldId"], Json("customfield_1"));
    EXPECT_EQ(first["userInput"], Json(""));
    EXPECT_EQ(first["view"], Json("EDIT"));
    EXPECT_EQ(first["startIndex"], Json(0));
    EXPECT_EQ(first["fieldContext"], parsed(R"({"isJsd":"true","projectKey":"10000","requestTypeId":"7"})"));
    EXPECT_FALSE(first.contains("length"));
    ASSERT_TRUE(choose(*site, 0, {u"x"_qs}));
    ASSERT_TRUE(choose(*site, 1, {u"q"_qs}));
    // Holding the old column keeps it alive, so a new column cannot get the same address and the
    // comparison after the reload is sound.
    const std::shared_ptr<ChoiceField> before = site->columns().at(0);

    // The form hears its parent changed: the field empties, then loads for the new values.
    this->site.script("POST", kOptionsPath, Reply::json(R"({"options":[{"id":"D","values":["w","r"]}]})"), 1);
    // The reset comes first and reports an empty value, so the choice made for the old parent is
    // withdrawn before the new load has answered.
    site->resetNFeedValues();
    EXPECT_EQ(reports.last(), QStringList());
    std::optional<bool> done;
    site->nFeedOptionApiWithNFeedStringFieldsValues(parsed(R"({"customfield_9":["P"],"customfield_1":["B"]})"),
                                                    [&done](bool ok) { done = ok; });
    // Checked before the event loop runs again, while the reply cannot yet have been handled.
    // After the wait below, the button that makes room for the spinner must be hidden again.
    EXPECT_TRUE(row(*site)->loadingIndicator()->isAnimating());
    EXPECT_TRUE(row(*site)->chrome()->buttonAccessorie()->isVisible()) << "the spinner shows while it loads";
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.has_value(); }, 10000));
    EXPECT_TRUE(*done);
    EXPECT_FALSE(row(*site)->chrome()->buttonAccessorie()->isVisible());
    // Values that were passed in replace the empty arrays. customfield_8 was not among them, and
    // it still goes out, as an empty array.
    EXPECT_EQ(sentQuery(1)["formData"], parsed(R"({"customfield_1":["B"],"customfield_9":["P"],"customfield_8":[]})"));
    ASSERT_EQ(site->columns().size(), 2);
    EXPECT_NE(site->columns().at(0), before);
    EXPECT_FALSE(site->columns().at(0)->hasChoice());
    // The new columns start without a choice. B was passed as the field's own value in the query,
    // but nothing is selected from it.
    EXPECT_TRUE(site->selectedValues().isEmpty());
    platform::AlertController *list = openColumn(*site, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(shownLabels(list), QStringList{u"w"_qs});
    list->triggerAction(Bundle::localized(QStringLiteral("select")));
    ASSERT_TRUE(closed());

    // A failed reload for another parent leaves nothing of the old columns to choose from.
    ASSERT_TRUE(choose(*site, 0, {u"w"_qs}));
    ASSERT_TRUE(choose(*site, 1, {u"r"_qs}));
    EXPECT_EQ(reports.last(), QStringList{u"D"_qs});
    this->site.script("POST", kOptionsPath, Reply::json(R"({"message":"down"})", 500), 1);
    site->resetNFeedValues();
    EXPECT_EQ(reports.last(), QStringList());
    // Without this the wait below would end at once on the result of the earlier load.
    done.reset();
    site->nFeedOptionApiWithNFeedStringFieldsValues(parsed(R"({"customfield_9":["Q"]})"), [&done](bool ok) { done = ok; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.has_value(); }, 10000));
    EXPECT_FALSE(*done);
    // The load for Q failed, so the columns built for P must not stay: their options belong to
    // another parent, and choosing one would report an id that may not fit.
    EXPECT_TRUE(site->columns().isEmpty());
    EXPECT_TRUE(row(*site)->columnRows().isEmpty());
    EXPECT_TRUE(site->loadFailed());
    EXPECT_EQ(reports.last(), QStringList());
}

TEST_F(NFeedMultiColumnsUiTest, AParentlessFieldAskedAgainAtOnceBuildsItsColumnsOnceFromTheNewestReply)
{
    // Replies go out in the order the queries arrive, which two connections do not fix.
    this->site.script("POST", kOptionsPath, Reply::json(R"({"options":[{"id":"old","values":["o","o"]}]})"), 1);
    this->site.script("POST", kOptionsPath, Reply::json(kThree), 1);
    // No reply is handed to field, because both are scripted above. Its own load therefore takes
    // whichever reply matches the order of arrival.
    auto site = field(feed("2"), nullptr);
    QSignalSpy rebuilt(site.get(), &NFeedMultiColumnsSingleSelectView::columnsRebuilt);
    // Asked before the event loop has run, so the first load is still on its way and its reply is
    // out of date by the time it can be handled.
    site->nFeedOptionApiWithNFeedStringFieldsValues(parsed(R"({"customfield_1":["z"]})"), [](bool) {});
    ASSERT_TRUE(settled(*site));
    // Gives a late reply to the older query time to arrive. If it rebuilt the columns, the count
    // below would be two.
    QTest::qWait(50);
    const auto asked = this->site.requestsTo(kOptionsPath);
    ASSERT_EQ(asked.size(), 2u);
    // The value z appears only in the second query, so it tells which one the site received first.
    // If that was the newer query it was given the reply with o; otherwise it was given the one
    // with x and y.
    const bool newestFirst = parsed(asked[0].body)["formData"]["customfield_1"] == parsed(R"(["z"])");
    EXPECT_EQ(rebuilt.count(), 1);
    platform::AlertController *list = openColumn(*site, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(shownLabels(list), newestFirst ? QStringList{u"o"_qs} : (QStringList{u"x"_qs, u"y"_qs}));
}

TEST_F(NFeedMultiColumnsUiTest, TheTitleMarkAndDescriptionAreTheFieldsAndTheDescriptionReadsWithoutTags)
{
    // The title is "label" even when a "name" is present. The mark needs a true boolean, so the
    // string "true" gives none. "descriptionHtml" is used where there is no "description", and
    // with neither there is no description at all rather than an empty one.
    const struct {
        std::string extra;
        QString title;
        bool marked;
        std::optional<QString> description;
    } cases[] = {
        {R"("name":"Other","required":true,"description":"<b>Hi</b> there",)", u"Site"_qs, true, u"Hi there"_qs},
        {R"("required":"true","descriptionHtml":"Fish &amp; chips <i>today</i>",)", u"Site"_qs, false,
         u"Fish &amp;amp; chips today"_qs},
        {"", u"Site"_qs, false, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.extra);
        records.clear();
        auto built = field(feed("1"), kThree, c.extra);
        ASSERT_TRUE(settled(*built));
        EXPECT_EQ(built->titleLabel, c.title);
        EXPECT_EQ(built->requiredMarkShown(), c.marked);
        EXPECT_EQ(built->descriptionHtml(), c.description);
        // The description button follows the text: it is visible only in the cases that have a
        // description.
        EXPECT_EQ(row(*built)->chrome()->buttonDescription()->isVisible(), c.description.has_value());
        // A column is a bare picker: no title, mark or description of its own.
        auto *column = qobject_cast<FieldWidget *>(row(*built)->columnRows().at(0));
        // The field's title belongs to the row around the columns. A column's own title label
        // carries the prompt to choose instead.
        EXPECT_EQ(column->chrome()->labelTitle()->text(), Bundle::localized(QStringLiteral("pleaseSelect")));
        EXPECT_FALSE(column->chrome()->buttonDescription()->isVisible());
    }
    records.clear();
    auto described = field(feed("1"), kThree, R"("description":"<b>Hi</b> there",)");
    ASSERT_TRUE(settled(*described));
    ASSERT_TRUE(UiDriver::click(row(*described)->chrome()->buttonDescription()));
    platform::AlertController *alert = nullptr;
    // The alert is set up through the event loop, so both it and the text view inside it are
    // waited for before the text is read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (alert = platform::AlertController::topAlert(window.get())) != nullptr; }));
    QTextEdit *shown = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (shown = UiDriver::findByName<QTextEdit>(alert->view(), QString())); }));
    EXPECT_EQ(shown->toPlainText(), u"Hi there"_qs);
}

// Without its options the field would be a bare title that nothing fills, a required one too.
TEST_F(NFeedMultiColumnsUiTest, AFailedLoadSaysSoAndAsksAgainByTheButtonTheKeyboardOrATap)
{
    // Scripted ahead of the field, whose first load must meet the failure. A 500 counts as a
    // failed load even though its body is valid JSON.
    this->site.script("POST", kOptionsPath, Reply::json(R"({"message":"down"})", 500), 1);
    auto site = field(feed("2", "false", R"(["customfield_9"])"), nullptr);
    ASSERT_TRUE(settled(*site));
    // Here field is the row's widget and hides the helper of that name. The row survives the
    // reloads below, so the pointer can be used to the end of the test.
    NFeedMultiColumnsSingleSelectWidget *field = row(*site);
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(site->loadFailed());
    EXPECT_TRUE(field->columnRows().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->loadAgainButton()->isVisible(); }));
    EXPECT_TRUE(field->failureLabel()->isVisible());
    EXPECT_EQ(field->failureLabel()->text(), Bundle::localized(QStringLiteral("fieldOptionsNotLoaded")));
    EXPECT_EQ(field->loadAgainButton()->text(), Bundle::localized(QStringLiteral("tapAgain")));
    // The button's visible text is the same for any field, so its accessible name has to say which
    // field it loads, and its description repeats why.
    EXPECT_TRUE(field->loadAgainButton()->accessibleName().contains(u"Site"_qs))
        << field->loadAgainButton()->accessibleName().toStdString();
    EXPECT_EQ(field->loadAgainButton()->accessibleDescription(), field->failureLabel()->text());
    // The count so far is the base for the checks below: each way of asking must add one query to
    // it.
    const size_t before = this->site.requestsTo(kOptionsPath).size();

    // Each way returns whether the asking itself could be done, so a button that can't be reached
    // is told apart from a query that was never sent.
    struct Way {
        const char *name;
        std::function<bool()> ask;
    };
    const std::vector<Way> ways = {
        {"button", [&] { return UiDriver::click(field->loadAgainButton()); }},
        {"keyboard",
         [&] {
             // Reached by Tab, pressed by Space.
             if (!(field->loadAgainButton()->focusPolicy() & Qt::TabFocus))
                 return false;
             // setFocus would focus the button whatever its focus policy is, so the policy is
             // tested first; otherwise this would pass for a button that Tab skips.
             field->loadAgainButton()->setFocus(Qt::TabFocusReason);
             QTest::keyClick(field->loadAgainButton(), Qt::Key_Space);
             return true;
         }},
        {"tap", [&] { return UiDriver::click(field->chrome()->labelTitle()); }},
    };
    size_t asked = before;
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        // Every retry in the loop fails again, which brings the field back to the same state, with
        // the button there for the next way.
        this->site.script("POST", kOptionsPath, Reply::json(R"({"message":"down"})", 500), 1);
        ASSERT_TRUE(way.ask());
        ASSERT_TRUE(settled(*site));
        // Settling alone doesn't show that a query went out, since a field that did nothing is
        // settled as well. The count of received queries does.
        ASSERT_TRUE(QTest::qWaitFor([&] { return this->site.requestsTo(kOptionsPath).size() == asked + 1; }));
        ++asked;
        // Indexes start at zero, so asked - 1 is the newest query and before - 1 the last one
        // before the retries. A retry has to send the same form data again, with the parent still
        // in it.
        EXPECT_EQ(sentQuery(asked - 1)["formData"], sentQuery(before - 1)["formData"]) << "the same question again";
        EXPECT_TRUE(site->loadFailed());
        EXPECT_TRUE(field->loadAgainButton()->isVisible());
    }

    this->site.script("POST", kOptionsPath, Reply::json(kThree), 1);
    ASSERT_TRUE(UiDriver::click(field->loadAgainButton()));
    ASSERT_TRUE(settled(*site));
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->columnRows().size() == 2; }));
    EXPECT_FALSE(site->loadFailed());
    // Once a load succeeds, both parts of the failure notice go and the columns take their place
    // in the same row.
    EXPECT_FALSE(field->loadAgainButton()->isVisible());
    EXPECT_FALSE(field->failureLabel()->isVisible());
    ASSERT_TRUE(choose(*site, 0, {u"y"_qs}));
    ASSERT_TRUE(choose(*site, 1, {u"p"_qs}));
    // y leaves only C, so p under it reports C: the columns built by a retry work like those of a
    // first load.
    EXPECT_EQ(reports.last(), QStringList{u"C"_qs});
}

} // namespace
