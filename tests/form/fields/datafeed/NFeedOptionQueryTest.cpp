#include "form/fields/datafeed/NFeedOptionQuery.h"
#include "form/fields/datafeed/NFeedOptionReply.h"
#include "platform/core/Json.h"
#include "support/JsonText.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using platform::Json;
using Caller = NFeedOptionQuery::Caller;

// customfield_1 of project 10000, type 7, defaults D1 and D2, parents customfield_2 (at "5")
// and customfield_3 (no value).
NFeedOptionQuery::Input field()
{
    NFeedOptionQuery::Input input;
    input.fieldId = QStringLiteral("customfield_1");
    input.projectKey = QStringLiteral("10000");
    input.requestTypeId = QStringLiteral("7");
    input.values = parsed(R"({"customfield_2":["5"]})");
    input.directParentIds = parsed(R"(["customfield_2","customfield_3"])");
    input.start = {QStringLiteral("D1"), QStringLiteral("D2")};
    return input;
}

TEST(NFeedOptionQueryTest, EachCallerSendsItsOwnShapeOfTheQuery)
{
    const char *context = R"("fieldContext":{"isJsd":"true","projectKey":"10000","requestTypeId":"7"})";
    const std::string flat = R"({"customfield_1":["D1","D2"],"customfield_2":["5"],"customfield_3":[]})";
    struct Case {
        const char *what;
        Caller caller;
        std::function<void(NFeedOptionQuery::Input &)> change;
        std::string userInput;
        std::string formData;
        std::string tail; // after "formData"
    };
    const auto none = [](NFeedOptionQuery::Input &) {};
    const auto searching = [](NFeedOptionQuery::Input &i) {
        i.userInput = QStringLiteral("lon");
        i.startIndex = 40;
    };
    const QList<Case> cases{
        {"a field's own load", Caller::Field, none, "", flat, R"("startIndex":0)"},
        {"a field ignores a search text and a page", Caller::Field, searching, "", flat, R"("startIndex":0)"},
        {"the multiple-choice field pages only as a table", Caller::MultiChoiceField,
         [](auto &i) { i.widgetType = QStringLiteral("TABLE"); }, "", flat, R"("startIndex":0,"length":20)"},
        {"the multiple-choice field as autocomplete", Caller::MultiChoiceField,
         [](auto &i) { i.widgetType = QStringLiteral("AUTOCOMPLETE"); }, "", flat, R"("startIndex":0)"},
        {"the single-choice field pages unless autocomplete", Caller::SingleChoiceField,
         [](auto &i) { i.widgetType = QStringLiteral("TABLE"); }, "", flat, R"("startIndex":0,"length":20)"},
        {"the single-choice field as autocomplete", Caller::SingleChoiceField,
         [](auto &i) { i.widgetType = QStringLiteral("AUTOCOMPLETE"); }, "", flat, R"("startIndex":0)"},
        {"an autocomplete list sends its search text", Caller::AutoCompleteList, searching, "lon", flat,
         R"("startIndex":0)"},
        {"the third page of a table", Caller::PagedTable, searching, "", flat, R"("startIndex":40,"length":20)"},
        {"a pop-up nests the values under the field", Caller::ChoicePopUp, searching, "lon",
         R"({"customfield_1":)" + flat + "}", R"("startIndex":0)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        NFeedOptionQuery::Input input = field();
        c.change(input);
        const std::string expected = R"({"customFieldId":"customfield_1","userInput":")" + c.userInput
                                     + R"(","view":"EDIT",)" + context + R"(,"formData":)" + c.formData + ","
                                     + c.tail + "}";
        EXPECT_EQ(NFeedOptionQuery::build(c.caller, input).toText(), parsed(expected.c_str()).toText());
    }
}

TEST(NFeedOptionQueryTest, FormDataFollowsTheFormsValuesAndParents)
{
    struct Case {
        const char *what;
        Caller caller;
        const char *values;
        const char *parents;
        const char *formData;
    };
    const QList<Case> cases{
        {"no values: the field lists its parents empty", Caller::Field, "{}", R"(["p1"])",
         R"({"f":["D1","D2"],"p1":[]})"},
        {"no values: a picker sends only the field", Caller::AutoCompleteList, "{}", R"(["p1"])", R"({"f":["D1","D2"]})"},
        {"values that are no object count as none", Caller::PagedTable, "[1]", R"(["p1"])", R"({"f":["D1","D2"]})"},
        {"the form's own value replaces the defaults", Caller::Field, R"({"f":["X"]})", "[]", R"({"f":["X"]})"},
        {"a picker lists a parent without value empty", Caller::AutoCompleteList, R"({"p1":["a"]})",
         R"(["p1","p2"])", R"({"f":["D1","D2"],"p1":["a"],"p2":[]})"},
        {"parent ids that are no text are left out", Caller::Field, R"({"p1":["a"]})", R"([7,"p1",null])",
         R"({"f":["D1","D2"],"p1":["a"]})"},
        {"a repeated parent keeps one entry", Caller::Field, R"({"p1":["a"]})", R"(["p1","p1"])",
         R"({"f":["D1","D2"],"p1":["a"]})"},
        {"a field passes a value on untouched", Caller::Field, R"({"p1":"a"})", R"(["p1"])",
         R"({"f":["D1","D2"],"p1":"a"})"},
        {"a pop-up sends lists of texts", Caller::ChoicePopUp, R"({"p1":"a","p2":["b",3]})", R"(["p1","p2"])",
         R"({"f":{"f":["D1","D2"],"p1":["a"],"p2":["b"]}})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        NFeedOptionQuery::Input input;
        input.fieldId = QStringLiteral("f");
        input.start = {QStringLiteral("D1"), QStringLiteral("D2")};
        input.values = parsed(c.values);
        input.directParentIds = parsed(c.parents);
        const Json query = NFeedOptionQuery::build(c.caller, input);
        EXPECT_EQ(query["formData"].toText(), parsed(c.formData).toText());
        // Without a project or type both are sent as null.
        EXPECT_EQ(query["fieldContext"].toText(),
                  parsed(R"({"isJsd":"true","projectKey":null,"requestTypeId":null})").toText());
    }
}

TEST(NFeedOptionQueryTest, CloudDependenciesTakeTheFirstTextOfEachParentWithAValue)
{
    struct Case {
        const char *what;
        const char *dependencies;
        const char *values;
        QList<std::pair<const char *, const char *>> expected;
        const char *query;
    };
    const QList<Case> cases{
        {"two parents with values", R"(["d1","d2"])", R"({"d1":["a","b"],"d2":["c"]})",
         {{"d1", "a"}, {"d2", "c"}}, "&parentIds=d1,d2&d1=a&d2=c"},
        {"one of two holds a value", R"(["d1","d2"])", R"({"d1":["A","B"]})", {{"d1", "A"}}, "&parentIds=d1&d1=A"},
        {"empty lists, non-texts and other entries count as none", R"(["d1","d2",5,"d3"])",
         R"({"d1":[],"d2":[1],"d3":"x"})", {}, ""},
        {"no values at all", R"(["d1"])", "null", {}, ""},
        {"ids and values are encoded, separators are not", R"(["d/1"])", R"({"d/1":["a&b=c"]})",
         {{"d/1", "a&b=c"}}, "&parentIds=d%2F1&d%2F1=a%26b%3Dc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto dependencies = NFeedOptionQuery::cloudDependencies(parsed(c.dependencies), parsed(c.values));
        QList<NFeedRestApi::Dependency> expected;
        for (const auto &[id, value] : c.expected)
            expected.append({QString::fromUtf8(id), QString::fromUtf8(value)});
        EXPECT_EQ(dependencies, expected);
        EXPECT_EQ(NFeedRestApi::dependencyQuery(dependencies), QString::fromUtf8(c.query));
    }
}

TEST(NFeedOptionReplyTest, ServerRepliesKeepUsableOptionsWithTheirHtml)
{
    const NFeedOptionPage page = NFeedOptionReply::readServer(parsed(R"({
        "options":[{"id":"1","values":["<b>One</b>","x"],"isSelected":true},
                   {"id":2,"values":["Two"],"isSelected":"yes"},
                   {"id":"3","values":[]},{"id":"4","values":["a",5]},{"id":"5"}],
        "selectedOptions":[{"id":"1","values":["<b>One</b>"]},{"name":"no id"}],
        "hasNext":true,"columnNames":["Name","Code"],"readonlyDisplay":"<i>One</i>"})"));
    ASSERT_EQ(page.options.size(), 2);
    EXPECT_EQ(page.options[0].id, QStringLiteral("1"));
    EXPECT_EQ(page.options[0].labelHtml, QStringLiteral("<b>One</b>"));
    EXPECT_EQ(page.options[0].label, (QStringList{QStringLiteral("<b>One</b>"), QStringLiteral("x")}));
    EXPECT_EQ(page.options[0].selected, std::optional<bool>(true));
    EXPECT_FALSE(page.options[0].attributedString);
    // A record without a text id and a mark that is no boolean stay absent.
    EXPECT_FALSE(page.options[1].id);
    EXPECT_FALSE(page.options[1].selected);
    ASSERT_EQ(page.selected.size(), 1);
    EXPECT_EQ(page.selected[0].id, QStringLiteral("1"));
    EXPECT_EQ(page.selected[0].labelHtml, QStringLiteral("<b>One</b>"));
    EXPECT_TRUE(page.listedAny);
    EXPECT_TRUE(page.hasNext);
    EXPECT_EQ(page.columnNames, (QStringList{QStringLiteral("Name"), QStringLiteral("Code")}));
    EXPECT_EQ(page.readonlyDisplay, QStringLiteral("<i>One</i>"));

    // Listed but all unusable is not "no options"; absent or empty is.
    EXPECT_TRUE(NFeedOptionReply::readServer(parsed(R"({"options":[{"id":"1"}]})")).listedAny);
    for (const char *reply : {R"({"options":[]})", "{}", R"({"options":{}})", "true"}) {
        SCOPED_TRACE(reply);
        const NFeedOptionPage none = NFeedOptionReply::readServer(parsed(reply));
        EXPECT_FALSE(none.listedAny);
        EXPECT_TRUE(none.options.isEmpty());
    }
}

TEST(NFeedOptionReplyTest, CloudRepliesKeepOnlyEntriesMarkedAsNoPlaceholder)
{
    const NFeedOptionPage page = NFeedOptionReply::readCloud(parsed(R"({"options":[
        {"id":"a","label":"<b>A</b>","isNoResultTemplate":false},
        {"id":"b","label":"B","isNoResultTemplate":true},
        {"id":"c","label":"C"},
        {"id":"d","label":"D","isNoResultTemplate":"false"}]})"));
    ASSERT_EQ(page.options.size(), 1);
    EXPECT_EQ(page.options[0].id, QStringLiteral("a"));
    EXPECT_EQ(page.options[0].labelHtml, QStringLiteral("<b>A</b>"));
    EXPECT_TRUE(page.listedAny);
    EXPECT_FALSE(NFeedOptionReply::readCloud(parsed(R"({"options":[{"id":"b","isNoResultTemplate":true}]})")).listedAny);
}

} // namespace
