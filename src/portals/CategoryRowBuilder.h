#pragma once

#include "platform/core/Json.h"
#include "site/PortalDataHolder.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The rows of one help-centre category, from the portal models (the site's portals, for
// the logos) and the theming add-on's answer for the category (the category, its layout
// and the tree of structures). A category with a layout gives its highlight cards and, for
// its content modules, the items of the category; one without a layout gives its items.
// The items are the children of the category's node in the tree, found depth first by id.
//
// It only reads: what the screen must do beyond showing the rows (the "no portals" page
// for a category the tree does not hold, the category's web page when a request-types
// module finds no items) is left in its outcome.
class CategoryRowBuilder {
public:
    // site: the signed-in site's address, put before the site paths of the answer;
    // userGroups: the user's groups, for layout groups shown only to some.
    CategoryRowBuilder(const QString &site, const QStringList &userGroups);

    QList<PortalDataHolder> rows;
    // Set when a lookup found no node of the category's id.
    bool categoryMissing = false;
    // The page to open in place of rows, when a request-types module found no items.
    std::optional<QString> webFallback;

    void buildRowsFromLayout(const platform::Json &models, const platform::Json &category,
                             const platform::Json &structures, const platform::Json &theme);
    void appendCategoryRows(const platform::Json &models, qint64 categoryId, const platform::Json &structures,
                            bool openWebWhenEmpty, const std::optional<platform::Json> &theme);

    // The children of the first node (depth first, in order) whose id is id; none when no
    // node has it. A node without an integer id counts as id 0.
    static std::optional<QList<platform::Json>> findNodeChildren(const QList<platform::Json> &nodes, qint64 id);
    // The "url" of the first node whose id is id; empty when none has one.
    static QString findNodeUrl(const QList<platform::Json> &nodes, qint64 id);

    // One row of an item of the tree; matched is the portal of the models whose id is the
    // item's key, if any.
    PortalDataHolder itemRow(const platform::Json &item, const std::optional<platform::Json> &matched) const;
    // A highlight card of a layout (here and on the home tab): a picture, a text and a link;
    // site is put before a background picture's site path.
    static PortalDataHolder highlightRow(const platform::Json &parameters, const QString &site);

private:
    QString site_;
    QStringList userGroups_;
};
