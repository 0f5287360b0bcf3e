/*
 * Turns the site's portal models and category description into list rows. A layout is walked
 * module by module, each known kind adding either a highlight card or the category's children,
 * which a depth-first search finds in the structure tree. Each child is matched to a portal for
 * its logo and becomes one row. The results gather in rows, categoryMissing and webFallback, which
 * the caller reads after the build.
 */
#include "portals/CategoryRowBuilder.h"

#include "portals/HelpCenterPageScript.h"
#include "portals/LayoutGroupAccess.h"
#include "portals/PortalsLog.h"
#include "site/JsonFields.h"

using platform::Json;

namespace {

// Only a JSON string gives a value; a number or null gives none rather than being turned into
// text.
std::optional<QString> categoryRowBuilderStrictText(const Json &value) { return value.isString() ? value.string() : std::nullopt; }

qint64 nodeId(const Json &node) { return node["id"].isInteger() ? node["id"].intValue() : 0; }

QList<Json> arrayOf(const Json &value) { return value.isArray() ? value.elements() : QList<Json>(); }

} // namespace

CategoryRowBuilder::CategoryRowBuilder(const QString &site, const QStringList &userGroups)
    : site_(site), userGroups_(userGroups)
{
}

void CategoryRowBuilder::buildRowsFromLayout(const Json &models, const Json &category, const Json &structures,
                                             const Json &theme)
{
    // Only the rows are reset. categoryMissing and webFallback keep what an earlier build left, so
    // each load needs a new builder, as CategoryPortalsView makes one.
    rows.clear();
    const qint64 categoryId = category["id"].isInteger() ? category["id"].intValue() : 0;
    // With a navcontent module followed by navcards, the first lists the children and sets this
    // flag, and the second adds nothing.
    bool contentShown = false;
    LayoutGroupAccess::forEachModule(
        category["layout"]["groups"], userGroups_, [&](const std::optional<QString> &type, const Json &module) {
            if (!type)
                return true;
            if (*type == u"navhighlight") {
                rows.append(highlightRow(module["parameters"], site_));
            } else if (*type == u"portals") {
                appendCategoryRows(models, categoryId, structures, false, std::nullopt);
            } else if (*type == u"navcontent" || *type == u"navcards") {
                // One listing of the items for all the navigation modules of the layout.
                if (!contentShown)
                    appendCategoryRows(models, categoryId, structures, false, std::nullopt);
                contentShown = true;
            } else if (*type == u"requesttypes") {
                // The only call that passes true and the theme, so the only one that can set
                // webFallback.
                appendCategoryRows(models, categoryId, structures, true, theme);
            }
            return true;
        });
}

void CategoryRowBuilder::appendCategoryRows(const Json &models, qint64 categoryId, const Json &structures,
                                            bool openWebWhenEmpty, const std::optional<Json> &theme)
{
    // Without a portals array or a structure tree nothing is added and categoryMissing stays as it
    // was, so a document of the wrong shape is not reported as a missing category.
    const Json portals = models["portals"];
    if (!portals.isArray())
        return;
    // Only the first structure is searched, starting from its children, so the root itself is
    // never matched.
    const Json topLevel = structures[0]["children"];
    if (!topLevel.isArray())
        return;
    const std::optional<QList<Json>> children = findNodeChildren(topLevel.elements(), categoryId);
    // No value means the category is not in the tree; an empty list means it is there without
    // children. Only the first counts as missing.
    if (!children) {
        categoryMissing = true;
        return;
    }
    const QList<Json> portalList = portals.elements();
    for (const Json &item : *children) {
        // Keys and portal ids meet as text: a key read as the integer 42 becomes "42" and matches
        // the portal whose id reads "42". A key that gives no integer becomes "0".
        const QString wanted = QString::number(JsonFields::integer(item["key"]).value_or(0));
        std::optional<Json> matched;
        for (const Json &portal : portalList)
            if (JsonFields::text(portal["id"]) == wanted) {
                matched = portal;
                break;
            }
        // An item without a matching portal still gets its row, only without a logo.
        rows.append(itemRow(item, matched));
    }
    // Past this check the category exists but has no children, a theme was given, and no earlier
    // module has set a fallback, so the first one stays.
    if (!children->isEmpty() || !openWebWhenEmpty || !theme || webFallback)
        return;
    const Json themeTop = (*theme)["structures"][0]["children"];
    if (!themeTop.isArray()) {
        qCInfo(lcPortals) << "Structures or children not found.";
        return;
    }
    // Where no URL is found the text is empty and the fallback is the site address alone.
    webFallback = site_ + findNodeUrl(themeTop.elements(), categoryId);
}

std::optional<QList<Json>> CategoryRowBuilder::findNodeChildren(const QList<Json> &nodes, qint64 id)
{
    // A node is tested before its children, and its whole subtree before the next sibling, so of
    // two nodes with the same id the first in that order wins.
    for (const Json &node : nodes) {
        if (nodeId(node) == id)
            return arrayOf(node["children"]);
        const Json children = node["children"];
        if (children.isArray() && children.size() > 0)
            if (std::optional<QList<Json>> found = findNodeChildren(children.elements(), id))
                return found;
    }
    return std::nullopt;
}

QString CategoryRowBuilder::findNodeUrl(const QList<Json> &nodes, qint64 id)
{
    for (const Json &node : nodes) {
        if (nodeId(node) == id)
            return categoryRowBuilderStrictText(node["url"]).value_or(QString());
        const Json children = node["children"];
        if (children.isArray() && children.size() > 0) {
            // Empty means either no match below or a match without a URL; both let the search go
            // on to the next sibling.
            const QString found = findNodeUrl(children.elements(), id);
            if (!found.isEmpty())
                return found;
        }
    }
    return QString();
}

PortalDataHolder CategoryRowBuilder::itemRow(const Json &item, const std::optional<Json> &matched) const
{
    PortalDataHolder row;
    row.portalId = JsonFields::text(item["key"]).value_or(QString());
    row.projectName = categoryRowBuilderStrictText(item["name"]);
    row.projectKey = categoryRowBuilderStrictText(item["key"]);
    if (matched)
        if (const std::optional<QString> logo = categoryRowBuilderStrictText((*matched)["logoUrl"]))
            row.logoUrl = site_ + *logo;
    const QString itemType = JsonFields::text(item["itemType"]).value_or(QString());
    const QString url = categoryRowBuilderStrictText(item["url"]).value_or(QString());
    // A JSD row gets no link, a JIRA row has the site put before its url, and a LINK row keeps its
    // url as given. Any other type, or none, becomes a SECTION.
    if (itemType == u"JSD") {
        row.type = QStringLiteral("JSD");
    } else if (itemType == u"JIRA") {
        row.type = QStringLiteral("LINK");
        row.link = site_ + url;
        row.jsString = HelpCenterPageScript::hideThemeChrome();
    } else if (itemType == u"LINK") {
        row.type = QStringLiteral("LINK");
        row.link = url;
    } else {
        row.type = QStringLiteral("SECTION");
        row.link = url;
    }
    return row;
}

PortalDataHolder CategoryRowBuilder::highlightRow(const Json &parameters, const QString &site)
{
    auto text = [&parameters](const char *key) { return categoryRowBuilderStrictText(parameters[key]); };
    PortalDataHolder row;
    row.portalId = QString();
    row.projectKey = QString();
    row.type = QStringLiteral("navhighlight");
    row.projectName = text("primary-text");
    // The next name is tried only when the one before is not a string; an empty string counts as
    // found and ends the search.
    if (!row.projectName)
        row.projectName = text("action-text");
    if (!row.projectName)
        row.projectName = text("title");
    row.logoUrl = text("image");
    // The image is used as it stands, while the background image is put after the site's address.
    if (!row.logoUrl)
        if (const std::optional<QString> background = text("card-item-0-bg-image"))
            row.logoUrl = site + *background;
    row.link = text("href");
    if (!row.link)
        row.link = text("card-item-0-href");
    return row;
}
