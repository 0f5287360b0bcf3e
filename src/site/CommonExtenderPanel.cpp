#include "site/CommonExtenderPanel.h"

#include "platform/core/HtmlDocument.h"

using platform::Json;

QString CommonExtenderPanel::definitionText(const QString &html)
{
    const std::optional<platform::HtmlDocument> document = platform::HtmlDocument::parse(html.toUtf8());
    if (!document)
        return {};
    const platform::HtmlDocument::Element element = document->elementById(QStringLiteral("intensoExtenderJson"));
    return element.isNull() ? QString() : element.textContent().simplified();
}

CommonExtenderPanel::Rules CommonExtenderPanel::parseExtenderConditions(const Json &panel)
{
    Rules rules;
    const QString text = definitionText(panel["html"].stringValue());
    if (text.isEmpty())
        return rules;
    bool ok = false;
    const Json definition = Json::parse(text.toUtf8(), &ok);
    if (!ok)
        return rules;
    // Only lists are read as lists: an object's members would otherwise pass for entries.
    const auto listOf = [](const Json &value) { return value.isArray() ? value.elements() : QList<Json>(); };
    for (const Json &entry : listOf(definition["form"])) {
        // A parent that is no text stays null: its rules then match no changed field.
        const Json parent = entry["fieldId"].isString() ? entry["fieldId"] : Json();
        for (const Json &option : listOf(entry["options"])) {
            for (Json rule : listOf(option["relatedFields"])) {
                const std::optional<QString> dependent = rule["fieldId"].string();
                if (!dependent || !rule.isObject())
                    continue;
                rule.set("parentFieldDependentID", parent);
                rules[*dependent].append(rule);
            }
        }
    }
    return rules;
}
