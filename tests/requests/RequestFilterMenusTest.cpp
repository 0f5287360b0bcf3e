/*
 * Checks how site JSON becomes the rows and titles of the request filter menus. Each test parses a
 * literal answer, builds rows from it with static functions and compares them as plain lists of
 * values or labels, so neither a site nor a window is needed. Request types go through two steps,
 * a catalogue and then its rows, while organisations are read straight from the JSON.
 */
#include "requests/RequestFilterMenus.h"

#include "site/Bundle.h"

#include <gtest/gtest.h>

namespace {
platform::Json parse(const char *json) { return platform::Json::parse(QByteArray(json)); }
QString text(const char *key) { return Bundle::localizedString(QString::fromLatin1(key)); }

QStringList labels(const QList<RquestListPickerData> &rows)
{
    QStringList out;
    for (const auto &r : rows)
        out << r.label.value_or(QStringLiteral("<none>"));
    return out;
}
QStringList values(const QList<RquestListPickerData> &rows)
{
    QStringList out;
    for (const auto &r : rows)
        out << r.value.value_or(QStringLiteral("<none>"));
    return out;
}
} // namespace

// The value joins portal and type with a slash. Without it, portal 3 with type 12 and portal 31
// with type 2 would both read "312" and choosing one would select the other.
TEST(RequestFilterMenusTest, TypesOfDifferentPortalsNeverShareAValue)
{
    const auto catalogue = RequestFilterMenus::catalogue(parse(R"([
        {"id":"3","name":"IT","requestTypes":[{"displayValue":"Printer","value":"12","requestTypeIcon":10500}]},
        {"id":"31","name":"HR","requestTypes":[{"displayValue":"Leave","value":"2","iconUrl":"http://x/i.png"}]}])"));
    // With true, each portal gives a heading without a value followed by its types, so two portals
    // with one type each make four rows.
    const auto rows = RequestFilterMenus::requestTypeRows(catalogue, true);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(values(rows), (QStringList{u"<none>"_qs, u"3/12"_qs, u"<none>"_qs, u"31/2"_qs}))
        << "portal 3 type 12 and portal 31 type 2 are two choices";
    EXPECT_EQ(rows[1].parentId, u"3"_qs);
    EXPECT_EQ(rows[1].childId, u"12"_qs);
    // The icon number arrives as a JSON number and is kept as text, while an icon address goes to
    // iconUrl; each row here has just one of them.
    EXPECT_EQ(rows[1].imageString, u"10500"_qs);
    EXPECT_FALSE(rows[1].iconUrl);
    EXPECT_EQ(rows[3].iconUrl, u"http://x/i.png"_qs);
    EXPECT_FALSE(rows[3].imageString);
    EXPECT_EQ(rows[0].parentId, u"3"_qs) << "a heading still names its portal";

    // One choice: "any request type" first, and a portal row filters by the whole portal.
    const auto single = RequestFilterMenus::requestTypeRows(catalogue, false);
    EXPECT_EQ(values(single), (QStringList{u"Any request type"_qs, u"IT"_qs, u"3/12"_qs, u"HR"_qs, u"31/2"_qs}));
    EXPECT_EQ(single[0].label, text("anyRequestType"));
    // A missing childId marks the row as standing for the whole portal rather than for one type.
    EXPECT_FALSE(single[1].childId);
}

TEST(RequestFilterMenusTest, EntriesWithoutATextNameOrIdAreLeftOut)
{
    // Text is required, not converted: the number 7 is no id and the number 4 is no value. Of
    // portal 9's types only E has both a text name and a text value.
    const auto catalogue = RequestFilterMenus::catalogue(parse(R"([
        {"id":7,"name":"Numbered id","requestTypes":[{"displayValue":"A","value":"1"}]},
        {"id":"8","requestTypes":[{"displayValue":"B","value":"2"}]},
        {"id":"9","name":"Kept","requestTypes":[{"displayValue":"C"},{"value":"4"},{"displayValue":"D","value":4},
                                               {"displayValue":"E","value":"5"}]},
        {"id":"10","name":"No types"}])"));
    // The catalogue keeps all four portals, with the unusable fields unset; it is requestTypeRows
    // that leaves out the first two. A portal without types still gets its heading.
    ASSERT_EQ(catalogue.size(), 4);
    EXPECT_FALSE(catalogue[0].id);
    EXPECT_FALSE(catalogue[1].name);
    EXPECT_EQ(labels(RequestFilterMenus::requestTypeRows(catalogue, true)), (QStringList{u"Kept"_qs, u"E"_qs, u"No types"_qs}));
    // A single object in place of the array gives an empty catalogue, not a catalogue of one.
    EXPECT_TRUE(RequestFilterMenus::catalogue(parse(R"({"id":"1"})")).isEmpty());
    EXPECT_TRUE(RequestFilterMenus::requestTypeRows({}, true).isEmpty()) << "an empty catalogue: no rows at all";
}

TEST(RequestFilterMenusTest, OrganisationsEndTheCreatedByAndListTypeMenus)
{
    // The last organisation has no id and a number for its name, so it falls back to id 0 and an
    // empty label instead of being dropped.
    const platform::Json organisations = parse(R"({"organisations":[{"id":5,"name":"A"},{"id":9,"name":"B"},{"name":7}]})");
    const auto createdBy = RequestFilterMenus::createdByRows(false, organisations);
    EXPECT_EQ(values(createdBy),
              (QStringList{u"all"_qs, QString(), u"others"_qs, u"all-orgs"_qs, u"org-5"_qs, u"org-9"_qs, u"org-0"_qs}));
    EXPECT_EQ(createdBy[3].label, text("organizationTitle"));
    EXPECT_EQ(createdBy[6].label, QString()) << "a name that is no text is an empty label";
    // The same ids appear here without the "org-" prefix. A first argument of 0 adds no approvals
    // row, while 3 does.
    const auto listTypes = RequestFilterMenus::listTypeRows(0, organisations);
    EXPECT_EQ(values(listTypes), (QStringList{text("myRequests"), text("allRequests"), u"5"_qs, u"9"_qs, u"0"_qs}));
    EXPECT_EQ(values(RequestFilterMenus::listTypeRows(3, std::nullopt)),
              (QStringList{text("myRequests"), text("allRequests"), text("approvals")}));

    // With true the menu has just its two approval choices, and the organisations passed in are
    // ignored.
    EXPECT_EQ(values(RequestFilterMenus::createdByRows(true, organisations)), (QStringList{u"myPending"_qs, u"myApproval"_qs}));
    // An empty list also leaves out the "all-orgs" row, so only the three fixed choices remain.
    EXPECT_EQ(RequestFilterMenus::createdByRows(false, parse(R"({"organisations":[]})")).size(), 3);
    EXPECT_EQ(RequestFilterMenus::createdByRows(false, parse(R"([{"id":5,"name":"A"}])")).size(), 3)
        << "the list lives under the answer's own \"organisations\" key";
}

TEST(RequestFilterMenusTest, ChoiceTitlesOfCloudAndServerSites)
{
    const RquestListPickerData open = RequestFilterMenus::row(u"Open requests "_qs, u"open"_qs);
    const RquestListPickerData closed = RequestFilterMenus::row(u"Closed requests"_qs, u"closed"_qs);
    // With true every choice is listed, each label followed by a comma and a space, and one more
    // space ends the title. Labels are not trimmed, hence the space before the first comma.
    EXPECT_EQ(RequestFilterMenus::choiceTitle({open, closed}, true, u"status"_qs, u"anyStatus"_qs),
              text("status") + u": Open requests , Closed requests,  "_qs);
    EXPECT_EQ(RequestFilterMenus::choiceTitle({}, true, u"status"_qs, u"anyStatus"_qs), text("anyStatus") + u' ');
    // With false only the first choice is named, so the order of the list matters: closed comes
    // first here and open is not mentioned.
    EXPECT_EQ(RequestFilterMenus::choiceTitle({closed, open}, false, u"status"_qs, u"anyStatus"_qs), u"Closed requests "_qs);
    EXPECT_EQ(values(RequestFilterMenus::statusRows(true)), (QStringList{u"open"_qs, u"closed"_qs}));
    // The false form starts with a row whose value is empty; the true form has no such row.
    EXPECT_EQ(values(RequestFilterMenus::statusRows(false)), (QStringList{QString(), u"open"_qs, u"closed"_qs}));
}
