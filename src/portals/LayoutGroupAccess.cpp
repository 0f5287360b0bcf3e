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

void LayoutGroupAccess::forEachModule(const Json &groups, const QStringList &userGroups, const ModuleVisit &visit)
{
    if (!groups.isArray())
        return;
    for (const Json &group : groups.elements()) {
        const Json sections = group["sections"];
        if (!sections.isArray() || !isShown(group, userGroups))
            continue;
        for (const Json &section : sections.elements()) {
            const Json modules = section["modules"];
            if (!modules.isArray())
                continue;
            for (const Json &module : modules.elements()) {
                const Json type = module["type"];
                if (!visit(type.isString() ? type.string() : std::nullopt, module))
                    break;
            }
        }
    }
}
