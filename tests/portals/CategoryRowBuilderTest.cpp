#include "portals/CategoryRowBuilder.h"

#include "portals/HelpCenterPageScript.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using platform::Json;
using namespace Qt::StringLiterals;

namespace {

const QString kSite = u"https://desk.example.com"_s;

Json categoryRowBuilderParse(const std::string &text)
{
    bool ok = false;
    Json value = Json::parse(QByteArray::fromStdString(text), &ok);
    EXPECT_TRUE(ok) << text;
    return value;
}

const Json kModels = categoryRowBuilderParse(R"({"portals":[{"id":"1","logoUrl":"/portal/1/logo"},{"id":"2","name":"no logo"}]})");

// A tree whose root has the category 5 (with these children) beside the category 6, which
// holds the category 7 one level down.
Json tree(const std::string &children5, const std::string &extra = {})
{
    return categoryRowBuilderParse(R"([{"id":1,"children":[{"id":6,"children":[{"id":7,"url":"/deep","children":[]}]},)"
                 R"({"id":5,"url":"/cat5","children":)" + children5 + "}" + extra + "]}]");
}

const std::string kThreeItems = R"([{"itemType":"JSD","key":1,"name":"IT"},)"
                                R"({"itemType":"JIRA","key":"kb","name":"KB","url":"/kb"},)"
                                R"({"itemType":"CATEGORY","key":"c2","name":"Sub","url":"/plugins/servlet/desk/category/c2"}])";

// Each row as "type name link".
QStringList categoryRowBuilderDescribe(const QList<PortalDataHolder> &rows)
{
    QStringList out;
    for (const PortalDataHolder &row : rows)
        out.append(row.type.value_or(u"-"_s) + u' ' + row.projectName.value_or(u"-"_s) + u' '
                   + row.link.value_or(u"-"_s));
    return out;
}

Json categoryWithLayout(const std::string &groups) { return categoryRowBuilderParse(R"({"id":5,"layout":{"groups":)" + groups + "}}"); }

std::string group(const std::string &modules, const std::string &extra = {})
{
    return R"({"sections":[{"modules":)" + modules + "}]" + (extra.empty() ? "" : "," + extra) + "}";
}

} // namespace

TEST(CategoryRowBuilderTest, ItemsOfTheCategoryBecomePortalLinkAndSectionRows)
{
    CategoryRowBuilder builder(kSite, {});
    builder.appendCategoryRows(kModels, 5, tree(kThreeItems), false, std::nullopt);
    EXPECT_EQ(categoryRowBuilderDescribe(builder.rows),
              (QStringList{u"JSD IT -"_s, u"LINK KB https://desk.example.com/kb"_s,
                           u"SECTION Sub /plugins/servlet/desk/category/c2"_s}));
    EXPECT_FALSE(builder.categoryMissing);
    ASSERT_EQ(builder.rows.size(), 3);
    // The portal's logo comes from the models' portal whose id is the item's key.
    EXPECT_EQ(builder.rows[0].logoUrl, u"https://desk.example.com/portal/1/logo"_s);
    EXPECT_EQ(builder.rows[0].portalId, u"1"_s);
    EXPECT_EQ(builder.rows[0].projectKey, std::nullopt) << "a numeric key is no text key";
    EXPECT_EQ(builder.rows[1].jsString, HelpCenterPageScript::hideThemeChrome());
    EXPECT_EQ(builder.rows[1].logoUrl, std::nullopt) << "the key kb reads as 0 and matches no portal";
    EXPECT_EQ(builder.rows[2].jsString, std::nullopt);
}

TEST(CategoryRowBuilderTest, TheCategoryIsFoundDepthFirstByItsId)
{
    struct Case {
        const char *name;
        qint64 id;
        std::optional<int> children;  // none: not found
    };
    const Json structures = categoryRowBuilderParse(R"([{"id":1,"children":[)"
                                  R"({"id":6,"children":[{"id":7,"children":[{"id":70,"key":"a"}]}]},)"
                                  R"({"id":7,"children":[{"id":71,"key":"b"},{"id":72,"key":"c"}]},)"
                                  R"({"name":"no id","children":[{"key":"d"},{"key":"e"},{"key":"f"}]}]}])");
    const QList<Json> top = structures[0]["children"].elements();
    for (const Case &c : {Case{"the deeper one comes first", 7, 1}, Case{"a node without id is id 0", 0, 3},
                          Case{"a node without children has none", 6, 1}, Case{"absent", 99, std::nullopt}}) {
        SCOPED_TRACE(c.name);
        const std::optional<QList<Json>> found = CategoryRowBuilder::findNodeChildren(top, c.id);
        ASSERT_EQ(found.has_value(), c.children.has_value());
        if (found) {
            EXPECT_EQ(found->size(), *c.children);
        }
    }
    // An empty url deeper down lets the search go on with the next node.
    const QList<Json> urls = categoryRowBuilderParse(R"([{"id":1,"children":[{"id":3}]},{"id":2,"children":[{"id":3,"url":"/x"}]}])").elements();
    EXPECT_EQ(CategoryRowBuilder::findNodeUrl(urls, 3), u"/x"_s);
    EXPECT_EQ(CategoryRowBuilder::findNodeUrl(urls, 9), QString());
}

TEST(CategoryRowBuilderTest, AnAbsentCategoryOrMissingDocumentsGiveNoRows)
{
    CategoryRowBuilder absent(kSite, {});
    absent.appendCategoryRows(kModels, 99, tree(kThreeItems), false, std::nullopt);
    EXPECT_TRUE(absent.rows.isEmpty());
    EXPECT_TRUE(absent.categoryMissing);

    // Without the models nothing can be matched: no rows, and no page either.
    CategoryRowBuilder noModels(kSite, {});
    noModels.appendCategoryRows(Json::array(), 5, tree(kThreeItems), false, std::nullopt);
    EXPECT_TRUE(noModels.rows.isEmpty());
    EXPECT_FALSE(noModels.categoryMissing);

    CategoryRowBuilder empty(kSite, {});
    empty.appendCategoryRows(kModels, 5, tree("[]"), false, std::nullopt);
    EXPECT_TRUE(empty.rows.isEmpty());
    EXPECT_FALSE(empty.categoryMissing);
    EXPECT_EQ(empty.webFallback, std::nullopt);
}

TEST(CategoryRowBuilderTest, LayoutModulesListTheCategorysItems)
{
    struct Case {
        const char *name;
        std::string groups;
        QStringList userGroups;
        QStringList rows;
    };
    const std::string highlight = R"({"type":"navhighlight","parameters":{"title":"Card"}})";
    const QString item = u"JSD IT -"_s;
    const QString card = u"navhighlight Card -"_s;
    const Case cases[] = {
        {"portals and navcards list the items once each", "[" + group(R"([{"type":"portals"},{"type":"navcards"}])") + "]",
         {}, {item, item}},
        {"two navcards list them once", "[" + group(R"([{"type":"navcards"}])") + "," + group(R"([{"type":"navcontent"}])") + "]",
         {}, {item}},
        {"a module without a type does not end its section",
         "[" + group(R"([{"parameters":{}},{"type":"unknown"},)" + highlight + "]") + "]", {}, {card}},
        {"a group for signed-in users is shown", "[" + group("[" + highlight + "]", R"("requireAuth":true)") + "]", {}, {card}},
        {"a group for a user group the user is in", "[" + group("[" + highlight + "]", R"("requireAuth":true,"userGroups":["Staff"])") + "]",
         {u"Staff"_s}, {card}},
        {"a group for another user group", "[" + group("[" + highlight + "]", R"("requireAuth":true,"userGroups":["Staff"])") + "]",
         {u"staff"_s}, {}},
        {"a group without sections", R"([{"modules":[]}])", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CategoryRowBuilder builder(kSite, c.userGroups);
        builder.buildRowsFromLayout(kModels, categoryWithLayout(c.groups), tree(R"([{"itemType":"JSD","key":1,"name":"IT"}])"),
                                    Json::object());
        EXPECT_EQ(categoryRowBuilderDescribe(builder.rows), c.rows);
    }
}

TEST(CategoryRowBuilderTest, HighlightCardsTakeTheirTextPictureAndLink)
{
    const PortalDataHolder full = CategoryRowBuilder::highlightRow(
        categoryRowBuilderParse(R"({"action-text":"Act","title":"T","card-item-0-bg-image":"/bg.png","card-item-0-href":"/two","href":7})"), kSite);
    EXPECT_EQ(full.projectName, u"Act"_s);
    EXPECT_EQ(full.logoUrl, u"https://desk.example.com/bg.png"_s);
    EXPECT_EQ(full.link, u"/two"_s) << "an href that is no text is passed over";
    EXPECT_EQ(full.portalId, QString());

    const PortalDataHolder image = CategoryRowBuilder::highlightRow(
        categoryRowBuilderParse(R"({"image":"https://cdn/x.png","card-item-0-bg-image":"/bg.png"})"), kSite);
    EXPECT_EQ(image.logoUrl, u"https://cdn/x.png"_s);
    EXPECT_EQ(image.link, std::nullopt) << "a card without a link is a heading";
    EXPECT_EQ(image.projectName, std::nullopt);
}

TEST(CategoryRowBuilderTest, RequestTypesWithoutItemsOpenTheCategorysWebPage)
{
    const std::string groups = "[" + group(R"([{"type":"requesttypes"},{"type":"requesttypes"}])") + "]";
    {
        CategoryRowBuilder builder(kSite, {});
        const Json structures = tree("[]");
        Json theme = Json::object();
        theme.set("structures", structures);
        builder.buildRowsFromLayout(kModels, categoryWithLayout(groups), structures, theme);
        EXPECT_TRUE(builder.rows.isEmpty());
        EXPECT_EQ(builder.webFallback, u"https://desk.example.com/cat5"_s);
    }
    {
        // With items the module lists them and opens nothing.
        CategoryRowBuilder builder(kSite, {});
        const Json structures = tree(kThreeItems);
        Json theme = Json::object();
        theme.set("structures", structures);
        builder.buildRowsFromLayout(kModels, categoryWithLayout(groups), structures, theme);
        EXPECT_EQ(builder.rows.size(), 6);
        EXPECT_EQ(builder.webFallback, std::nullopt);
    }
    {
        // Structures of the theme without children: nothing to open.
        CategoryRowBuilder builder(kSite, {});
        builder.appendCategoryRows(kModels, 5, tree("[]"), true, categoryRowBuilderParse(R"({"structures":[{"id":1}]})"));
        EXPECT_EQ(builder.webFallback, std::nullopt);
    }
}
