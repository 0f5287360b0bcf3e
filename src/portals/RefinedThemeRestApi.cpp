#include "portals/RefinedThemeRestApi.h"

#include "platform/core/UrlBuilder.h"

namespace {

// Keys and item types come from the add-on's own answers and from links: each goes in as
// one encoded segment or value, so a "/" or "?" in it cannot reach another resource.
platform::UrlBuilder clientUrl(const QString &site)
{
    return platform::UrlBuilder(site).segments({QStringLiteral("rest"), QStringLiteral("refinedtheme-jsd"),
                                                QStringLiteral("latest"), QStringLiteral("client")});
}

} // namespace

RestPromise RefinedThemeRestApi::getSite(QObject *context, const QString &key) const
{
    return get(context, clientUrl(siteAddress())
                            .segments({QStringLiteral("site"), key})
                            .query(QStringLiteral("loadStructures"), QStringLiteral("true"))
                            .build());
}

RestPromise RefinedThemeRestApi::getCategoryOrItem(QObject *context, const QString &key,
                                                   const std::optional<QString> &itemType) const
{
    platform::UrlBuilder url = clientUrl(siteAddress());
    if (itemType)
        url.segments({QStringLiteral("item"), key}).query(QStringLiteral("itemType"), *itemType);
    else
        url.segments({QStringLiteral("category"), key});
    return get(context, url.query(QStringLiteral("loadStructures"), QStringLiteral("true")).build());
}

RestPromise RefinedThemeRestApi::get(QObject *context, const QUrl &url) const
{
    RestCall call(context, "GET", url);
    call.log(QStringLiteral("Refined Theme Rest API : "));
    call.successMessage = QStringLiteral("======> Refined Theme API Response Success: ");
    return json(call);
}
