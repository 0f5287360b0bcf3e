/*
 * Exercises the several-choice pop-up through its widgets: the query it sends when opened without
 * options, the taps that change the choice, and what the add button and going back hand over. With
 * options given it sends no query. Each hand-over is appended to one list on the fixture, whose
 * size shows how often the callback ran.
 */
#include "NFeedPopUpFixture.h"

#include "form/fields/datafeed/MultiSelectnFeedPopUp.h"
#include "platform/ui/BarButtonItem.h"

#include <QColor>

namespace {

using platform::Json;
using testsite::Reply;

// The several-choice list of a data-feed field.
class MultiSelectnFeedPopUpUiTest : public NFeedPopUpFixture {
protected:
    MultiSelectnFeedPopUp *open(const Json &json, const NFeedChoicePopUp::Options &options = {},
                                const NFeedChoicePopUp::Options &checked = {})
    {
        return push(new MultiSelectnFeedPopUp(options, json, checked,
                                              [this](const NFeedChoicePopUp::Options &chosen) { handed.append(chosen); }));
    }

    // An option without an id becomes an empty string, so the result keeps one entry per option.
    static QStringList ids(const NFeedChoicePopUp::Options &options)
    {
        QStringList found;
        for (const NFeedSelectDataHolder &o : options)
            found.append(o.id.value_or(QString()));
        return found;
    }

    QList<NFeedChoicePopUp::Options> handed;
};

TEST_F(MultiSelectnFeedPopUpUiTest, HandedNothingItAsksTheSiteAndAMarkedOptionJoinsOnceInTheChipsLook)
{
    // Both copies of A are marked. The list shows both rows ticked, yet the choice holds A once,
    // as the ids handed over below confirm.
    site.script("POST", kOptionsPath,
                Reply::json(R"({"options":[{"id":"A","values":["<b>Alpha</b>"],"isSelected":true},)"
                            R"({"id":"B","values":["Beta"]},{"id":"A","values":["<b>Alpha</b>"],"isSelected":true}]})"));
    MultiSelectnFeedPopUp *popUp = open(fieldData("CHECKBOX", R"({"customfield_2":["5"]})", R"(["customfield_2"])"));
    const auto sent = site.requestsTo(kOptionsPath);
    ASSERT_EQ(sent.size(), 1u);
    const Json query = parsed(sent[0].body);
    // The value of customfield_2 travels beside the field's own empty array, both nested under the
    // field's own id.
    EXPECT_EQ(query["formData"].toText(), QStringLiteral(R"({"customfield_1":{"customfield_1":[],"customfield_2":["5"]}})"));
    EXPECT_EQ(query["userInput"], Json(""));
    EXPECT_EQ(shownTexts(popUp), (QStringList{u"Alpha"_qs, u"Beta"_qs, u"Alpha"_qs}));
    EXPECT_EQ(ticks(popUp), (QList<bool>{true, false, true}));

    // A tap on the text alone does nothing; a tap on the row's mark ticks it.
    ASSERT_TRUE(UiDriver::click(cell(popUp, 1)->textView()));
    EXPECT_EQ(ticks(popUp), (QList<bool>{true, false, true}));
    ASSERT_TRUE(UiDriver::click(cell(popUp, 1)->checkBoxImage()));
    EXPECT_EQ(ticks(popUp), (QList<bool>{true, true, true}));
    popUp->addButton()->trigger();
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(ids(handed[0]), (QStringList{u"A"_qs, u"B"_qs}));
    // The chosen CHECKBOX option comes back in the chips' look; the row kept its own.
    const platform::AttributedString &chip = *handed[0][0].attributedString;
    EXPECT_EQ(chip.string(), u"Alpha"_qs);
    EXPECT_EQ(chip.formatAt(0).foreground().color(), QColor(Qt::white));
    EXPECT_EQ(chip.formatAt(0).font().pixelSize(), 16);
}

TEST_F(MultiSelectnFeedPopUpUiTest, UntickingRemovesEveryCopyDoneHandsAnEmptyListAndBackHandsNothing)
{
    const NFeedChoicePopUp::Options options{option("A", "Alpha"), option("B", "Beta")};
    // The choice starts with two copies of A, and one tap has to remove both; a copy left behind
    // would keep the row ticked.
    MultiSelectnFeedPopUp *popUp = open(fieldData("SELECT"), options, {option("A", "Alpha"), option("A", "Alpha")});
    EXPECT_TRUE(site.requestsTo(kOptionsPath).empty());
    EXPECT_EQ(ticks(popUp), (QList<bool>{true, false}));
    ASSERT_TRUE(UiDriver::click(cell(popUp, 0)->checkBoxImage()));
    EXPECT_EQ(ticks(popUp), (QList<bool>{false, false}));
    EXPECT_TRUE(popUp->checkedValues.isEmpty()) << "both copies left";
    popUp->addButton()->trigger();
    ASSERT_EQ(handed.size(), 1);
    // One entry that is itself empty: the add button hands over an empty choice and does not stay
    // silent.
    EXPECT_TRUE(handed[0].isEmpty());

    MultiSelectnFeedPopUp *again = open(fieldData("SELECT"), options, {option("B", "Beta")});
    // Ticks Alpha first, so there is an unsaved change for going back to drop. The count stays at
    // the 1 from the first pop-up.
    ASSERT_TRUE(UiDriver::click(again->tableView()->cellForRow({0, 0})->findChild<QLabel *>(u"checkBoxImage"_qs)));
    navigation->popViewController(false);
    EXPECT_EQ(handed.size(), 1) << "back leaves without a choice";
}

} // namespace
