/*
 * Feeds hand-made footer panels to CommonExtenderPanel and checks which field rules come out of
 * the JSON definition held in the panel's html. The panels are built by panelWith(), which puts a
 * definition into an element with the id the parser looks for. The result is looked up by the
 * dependent field's id, and each entry is a list of rules that also name the parent field. Input
 * without a usable definition has to give an empty result.
 */
#include "site/CommonExtenderPanel.h"

#include "support/JsonText.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using platform::Json;

namespace {

// A footer panel whose html embeds the definition as the add-on's panel does.
Json panelWith(const QString &definition, const QString &element = QStringLiteral("script"))
{
    // Both texts go into one arg() call, so they are placed in a single pass and a percent sign
    // with a digit inside the definition would not be taken for a place marker. The definition is
    // inserted unescaped: for an element whose text is entity-decoded, the caller has to escape it
    // first.
    const QString html = QStringLiteral("<div class=\"panel\"><p>Extender</p><%1 id=\"intensoExtenderJson\" "
                                        "type=\"application/json\">%2</%1></div>")
                             .arg(element, definition);
    return Json::object().set("html", Json(html));
}

TEST(CommonExtenderPanelTest, EachRelatedFieldBecomesARuleOfItsDependentWithItsParent)
{
    // The rule is filed under the dependent, customfield_2, while the parent customfield_1 that
    // holds the options is written into the rule as parentFieldDependentID.
    const auto rules = CommonExtenderPanel::parseExtenderConditions(panelWith(QStringLiteral(
        R"({"form":[{"fieldId":"customfield_1","options":[{"relatedFields":[{"fieldId":"customfield_2","optionId":10100,"isRequired":true}]}]}]})")));
    ASSERT_EQ(rules.size(), 1);
    ASSERT_EQ(rules.value(QStringLiteral("customfield_2")).size(), 1);
    EXPECT_EQ(rules.value(QStringLiteral("customfield_2")).first(),
              parsed(R"({"fieldId":"customfield_2","optionId":10100,"isRequired":true,"parentFieldDependentID":"customfield_1"})"));
}

TEST(CommonExtenderPanelTest, RulesKeepDocumentOrderAndWhatTheAddOnPutInThem)
{
    // Spread over lines and indented, inside an element that decodes entities.
    const QString definition = QStringLiteral(R"({
        "form": [
          {"fieldId": "customfield_1", "options": [
              {"id": 1, "relatedFields": [{"fieldId": "customfield_9", "optionId": 1, "extra": "kept"},
                                          {"fieldId": 7}]},
              {"relatedFields": [{"fieldId": "customfield_9", "optionId": 2}]}]},
          {"fieldId": 42, "options": [{"relatedFields": [{"fieldId": "customfield_9", "optionId": 3}]}]},
          {"fieldId": "customfield_3", "options": {"relatedFields": [{"fieldId": "customfield_9"}]}},
          {"fieldId": "customfield_4", "options": [{"relatedFields": []}, {}]},
          {"fieldId": "customfield_5", "options": [{"relatedFields": [{"fieldId": "customfield_6", "optionId": 4}]}]}
        ]
    })");
    // Script content is raw text to an html parser, while the text of a div is entity-decoded. The
    // escaped form in a div must therefore give the same rules as the plain form in a script.
    QString escaped = definition;
    escaped.replace(u'"', QStringLiteral("&quot;"));
    for (const Json &panel : {panelWith(definition), panelWith(escaped, QStringLiteral("div"))}) {
        const auto rules = CommonExtenderPanel::parseExtenderConditions(panel);
        // The two keys are customfield_9 and customfield_6. The dependent with the numeric id 7,
        // the options given as an object, the empty relatedFields and the empty option add
        // nothing, and they don't stop the entries after them from being read.
        ASSERT_EQ(rules.size(), 2) << panel["html"].stringValue().toStdString();
        const QList<Json> nine = rules.value(QStringLiteral("customfield_9"));
        ASSERT_EQ(nine.size(), 3);
        EXPECT_EQ(nine[0], parsed(R"({"fieldId":"customfield_9","optionId":1,"extra":"kept","parentFieldDependentID":"customfield_1"})"));
        EXPECT_EQ(nine[1]["optionId"], Json(2));
        // A parent that is no text leaves its rules without one: they match no change.
        EXPECT_TRUE(nine[2].contains("parentFieldDependentID"));
        // The key is there with a null value, which contains() tells apart from a rule that lacks
        // the key.
        EXPECT_TRUE(nine[2]["parentFieldDependentID"].isNull());
        EXPECT_EQ(rules.value(QStringLiteral("customfield_6")).first()["parentFieldDependentID"], Json("customfield_5"));
    }
}

TEST(CommonExtenderPanelTest, APanelWithoutAUsableDefinitionGivesNoRules)
{
    struct Case {
        const char *what;
        Json panel;
    };
    // The cases fail at successive stages: no html text, no element with exactly the expected id,
    // text that doesn't parse, and JSON whose form is absent or not a list. The lookalike id
    // carries a complete definition, so a match by id prefix would show up as a rule.
    const QList<Case> cases{
        {"no html", parsed(R"({"key":"com.intenso.jira.plugins.zav-izizavur:zav-izizavur-panel"})")},
        {"html that is no text", parsed(R"({"html":["<p>"]})")},
        {"no panel at all", Json()},
        {"no element", Json::object().set("html", Json("<div id=\"other\">{\"form\":[]}</div>"))},
        {"an id that only looks alike", Json::object().set("html", Json("<div id=\"intensoExtenderJsonX\">{\"form\":[{\"fieldId\":\"a\",\"options\":[{\"relatedFields\":[{\"fieldId\":\"b\"}]}]}]}</div>"))},
        {"text that is no JSON", panelWith(QStringLiteral("{\"form\": [unfinished"))},
        {"no form list", panelWith(QStringLiteral(R"({"forms":[]})"))},
        {"a form that is no list", panelWith(QStringLiteral(R"({"form":{"fieldId":"a"}})"))},
        {"an empty element", panelWith(QString())},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(CommonExtenderPanel::parseExtenderConditions(c.panel).isEmpty()) << c.what;
}

TEST(CommonExtenderPanelTest, TheDefinitionTextIsTrimmedWithInnerSpaceCollapsed)
{
    // Whitespace is collapsed over the whole text, JSON strings included: the two spaces in "b  c"
    // become one, and the line break with its tab becomes a single space.
    EXPECT_EQ(CommonExtenderPanel::definitionText(
                  QStringLiteral("<html><body><span id=\"intensoExtenderJson\">\n  {\"a\":\n\t \"b  c\"}  \n</span></body></html>")),
              QStringLiteral("{\"a\": \"b c\"}"));
    EXPECT_EQ(CommonExtenderPanel::definitionText(QStringLiteral("<p>nothing here</p>")), QString());
}

} // namespace
