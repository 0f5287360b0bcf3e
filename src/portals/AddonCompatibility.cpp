/*
 * Turns the plugin's answer into one outcome: equality with the build's version is tested first,
 * then equality with an accepted older version, and which of the two is newer matters only when
 * neither matches.
 */
#include "portals/AddonCompatibility.h"

#include "site/Common.h"

AddonCompatibility::Outcome AddonCompatibility::decide(const platform::Json &info,
                                                       const std::optional<HttpErrorHandler> &failure,
                                                       const std::optional<QString> &appVersion,
                                                       const QStringList &compatible)
{
    Q_UNUSED(failure)
    if (info.isEmpty() || !info.isObject())
        return Outcome::None;
    const QString addon = QString::number(info["apiVersion"].isInteger() ? info["apiVersion"].intValue() : 0);
    if (appVersion && Common::compareVersions(addon, *appVersion) == 0)
        return Outcome::None;
    for (const QString &accepted : compatible)
        if (Common::compareVersions(accepted, addon) == 0)
            return Outcome::UpdateAddon;
    if (!appVersion)
        return Outcome::None;
    // With app version 3 and 2 accepted, a plugin at 1 gives Blocking and one at 4 gives
    // AppUpdate.
    return Common::compareVersions(addon, *appVersion) < 0 ? Outcome::Blocking : Outcome::AppUpdate;
}
