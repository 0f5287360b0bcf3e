#pragma once

#include "platform/core/Json.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Who sees a group of a help-centre layout. A group that asks for sign-in is shown to the
// signed-in user (every user of the app is one); when it also names user groups, only to a
// member of one of them, names compared exactly.
class LayoutGroupAccess {
public:
    LayoutGroupAccess() = delete;

    static bool isShown(const platform::Json &group, const QStringList &userGroups);
    // The user's groups as the theming add-on's answer names them ("user" → "userGroups").
    static QStringList userGroupsOf(const platform::Json &themeAnswer);

    // Walks the modules of a layout's groups shown to userGroups, section by section in
    // order, each with its type (none when it names none as text). visit returns whether the
    // walk goes on to the next module of the same section.
    using ModuleVisit = std::function<bool(const std::optional<QString> &type, const platform::Json &module)>;
    static void forEachModule(const platform::Json &groups, const QStringList &userGroups, const ModuleVisit &visit);
};
