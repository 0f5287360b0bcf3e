#include "portals/LayoutGroupAccess.h"

using platform::Json;

bool LayoutGroupAccess::isShown(const Json &group, const QStringList &userGroups)
{
    // Only a real true restricts; the names allowed are the group's texts.
    const bool restricted = group["requireAuth"].isBool() && group["requireAuth"].boolValue();
    const Json allowedValue = group["userGroups"];
    if (!restricted || !allowedValue.isArray() || allowedValue.size() == 0)
        return true;
    // A list that names groups only in other forms still restricts: it matches nobody.
    QStringList allowed;
    for (const Json &name : allowedValue.elements())
        if (name.isString())
            allowed.append(name.stringValue());
    for (const QString &name : userGroups)
        if (allowed.contains(name, Qt::CaseSensitive))
            return true;
    return false;
}

QStringList LayoutGroupAccess::userGroupsOf(const Json &themeAnswer)
{
    QStringList names;
    const Json groups = themeAnswer["user"]["userGroups"];
    if (groups.isArray())
        for (const Json &group : groups.elements())
            if (group.isString())
                names.append(group.stringValue());
    return names;
}
