#include "portals/RequestList.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using platform::Json;

namespace {

Json requestListParse(const char *text)
{
    bool ok = false;
    Json value = Json::parse(QByteArray(text), &ok);
    EXPECT_TRUE(ok) << text;
    return value;
}

// Each section as "Name: id id id".
QStringList requestListDescribe(const RequestList::Sections &sections)
{
    QStringList out;
    for (int i = 0; i < sections.rows.size(); ++i) {
        QStringList ids;
        for (const RequestListDataHolder &row : sections.rows[i])
            ids.append(row.id.value_or(QStringLiteral("?")));
        out.append(sections.names.value(i) + QStringLiteral(": ") + ids.join(u' '));
    }
    return out;
}

RequestList::Sections sectionsOf(const char *portalText)
{
    const Json portal = requestListParse(portalText);
    return RequestList::buildSections(portal, portal["reqGroups"], portal["reqTypes"]);
}

} // namespace

TEST(RequestListTest, GroupsRequestTypesInThePortalsOrder)
{
    struct Case {
        const char *what;
        const char *portal;
        QStringList sections;
    };
    const QList<Case> cases = {
        {"the order list picks and orders the rows",
         R"({"reqGroups":[{"id":10,"name":"Hardware"}],"orderMapping":{"10":[3,1]},)"
         R"("reqTypes":[{"id":"1","groups":[10]},{"id":"2","groups":[10]},{"id":"3","groups":[10]}]})",
         {u"Hardware: 3 1"_qs}},
        {"a type in two groups is listed in both; groups keep reqGroups order",
         R"({"reqGroups":[{"id":2,"name":"B"},{"id":1,"name":"A"}],)"
         R"("reqTypes":[{"id":"1","groups":[1,2]},{"id":"2","groups":[1]}]})",
         {u"B: 1"_qs, u"A: 1 2"_qs}},
        {"no entry or an empty list keeps reqTypes order",
         R"({"reqGroups":[{"id":1,"name":"A"},{"id":2,"name":"B"}],"orderMapping":{"2":[]},)"
         R"("reqTypes":[{"id":"5","groups":[1,2]},{"id":"4","groups":[1,2]}]})",
         {u"A: 5 4"_qs, u"B: 5 4"_qs}},
        {"a group id matches numbers, never texts",
         R"({"reqGroups":[{"id":10,"name":"Ten"}],)"
         R"("reqTypes":[{"id":"1","groups":["10"]},{"id":"2","groups":[10]}]})",
         {u"Ten: 2"_qs}},
        {"types in no group, or in groups that do not exist, are nowhere; an empty group keeps its header",
         R"({"reqGroups":[{"id":1,"name":"Empty"}],)"
         R"("reqTypes":[{"id":"1","groups":[]},{"id":"2","groups":[9]},{"id":"3"}]})",
         {u"Empty: "_qs}},
        {"an id named twice shows twice; unknown entries and non-numbers add nothing",
         R"({"reqGroups":[{"id":1,"name":"A"}],"orderMapping":{"1":[2,99,"1",2]},)"
         R"("reqTypes":[{"id":"1","groups":[1]},{"id":"2","groups":[1]}]})",
         {u"A: 2 2"_qs}},
        {"a group without a numeric id is left out",
         R"({"reqGroups":[{"id":"x","name":"Odd"},{"name":"None"},{"id":3,"name":"Fine"}],)"
         R"("reqTypes":[{"id":"1","groups":[3,"x"]}]})",
         {u"Fine: 1"_qs}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(requestListDescribe(sectionsOf(c.portal)), c.sections);
    }
}

TEST(RequestListTest, MalformedAnswersGiveNoSections)
{
    for (const char *text : {R"({})", R"({"reqGroups":{},"reqTypes":[]})", R"({"reqGroups":[{"id":1}],"reqTypes":{}})"}) {
        SCOPED_TRACE(text);
        const RequestList::Sections sections = sectionsOf(text);
        for (const auto &rows : sections.rows)
            EXPECT_TRUE(rows.isEmpty());
    }
}

TEST(RequestListTest, ARowKeepsOnlyWhatTheSiteSentInItsOwnType)
{
    const RequestListDataHolder full = RequestList::rowOf(
        requestListParse(R"({"id":"7","name":"Laptop","callToAction":"Go","icon":10500,"iconUrl":"http://x/i.png","introHtml":"<b>Hi</b>"})"),
        10);
    EXPECT_EQ(full.id, u"7"_qs);
    EXPECT_EQ(full.name, u"Laptop"_qs);
    EXPECT_EQ(full.callToAction, u"Go"_qs);
    EXPECT_EQ(full.icon, u"10500"_qs);
    EXPECT_EQ(full.url, u"http://x/i.png"_qs);
    EXPECT_EQ(full.groups, 10);
    ASSERT_TRUE(full.introHtml);
    EXPECT_EQ(full.introHtml->string(), u"Hi"_qs);
    EXPECT_FALSE(full.collapsed);

    const RequestListDataHolder odd = RequestList::rowOf(requestListParse(R"({"id":7,"name":null,"icon":"10500","introHtml":3})"), 1);
    EXPECT_FALSE(odd.id) << "an id that is no text";
    EXPECT_FALSE(odd.name);
    EXPECT_FALSE(odd.icon) << "an icon that is no number";
    EXPECT_FALSE(odd.introHtml);
}

TEST(RequestListTest, TheModelsBodyAsksForThePortalExpanded)
{
    EXPECT_EQ(RequestList::modelsBody(u"12"_qs),
              requestListParse(R"({"models":["portal"],"options":{"portalId":"12","portal":)"
                    R"({"id":"12","expand":["reqTypes","reqGroups","orderMapping"]}}})"));
}
