#pragma once

#include "site/RestApi.h"

#include <QString>

#include <optional>

// The theming add-on's client resource: a site of the help centre, a category, or the item
// of one portal, each with its structures. The answers go to the caller unchanged.
class RefinedThemeRestApi : public RestApi {
public:
    // GET site + "/rest/refinedtheme-jsd/latest/client/site/<key>?loadStructures=true".
    RestPromise getSite(QObject *context, const QString &key) const;
    // GET ".../client/category/<key>?loadStructures=true" without an item type, and
    // ".../client/item/<key>?itemType=<type>&loadStructures=true" with one.
    RestPromise getCategoryOrItem(QObject *context, const QString &key,
                                  const std::optional<QString> &itemType = std::nullopt) const;

    static QString clientPath() { return QStringLiteral("/rest/refinedtheme-jsd/latest/client/"); }

private:
    RestPromise get(QObject *context, const QUrl &url) const;
};
