#pragma once

#include "platform/core/Json.h"

#include <QStringList>

// Who sees a group of a help-centre layout. A group that asks for sign-in is shown to the
// signed-in user (every user of the app is one); when it also names user groups, only to a
// member of one of them, names compared exactly.
class LayoutGroupAccess {
public:
    LayoutGroupAccess() = delete;

    static bool isShown(const platform::Json &group, const QStringList &userGroups);
    // The user's groups as the theming add-on's answer names them ("user" → "userGroups").
    static QStringList userGroupsOf(const platform::Json &themeAnswer);
};
