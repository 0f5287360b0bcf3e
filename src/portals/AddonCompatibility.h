#pragma once

#include "platform/core/Json.h"
#include "site/HttpErrorHandler.h"

#include <QString>
#include <QStringList>

#include <optional>

// Whether the companion plugin of the site speaks an interface version this build accepts,
// and what the user is told about it.
class AddonCompatibility {
public:
    enum class Outcome {
        None,         // nothing to say, or nothing known
        UpdateAddon,  // an older plugin that still works: a prompt with "ok"
        Blocking,     // a plugin too old to work with: a prompt without buttons
        AppUpdate,    // a plugin newer than this build: the app's update check runs
    };

    // The interface version this build speaks and the older ones it accepts.
    static QString appApiVersion() { return QStringLiteral("3"); }
    static QStringList compatibleApiVersions() { return {QStringLiteral("2")}; }

    // info is the plugin's answer (empty when there is none, as on cloud sites); a failed
    // request tells nothing about the plugin, so it never blocks. Versions compare by their
    // numbers ("10" is newer than "9"); a plugin without a whole-number "apiVersion" counts
    // as version 0.
    static Outcome decide(const platform::Json &info, const std::optional<HttpErrorHandler> &failure,
                          const std::optional<QString> &appVersion, const QStringList &compatible);
    static Outcome decide(const platform::Json &info, const std::optional<HttpErrorHandler> &failure)
    {
        return decide(info, failure, appApiVersion(), compatibleApiVersions());
    }
};
