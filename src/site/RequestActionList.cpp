#include "site/RequestActionList.h"

#include "site/Common.h"

#include "platform/ui/IconGlyphs.h"
#include "site/Bundle.h"

namespace {

using platform::Json;

const QString kShare = RequestActionList::shareRequestKey();
const QString kSubscribe = RequestActionList::subscribeKey();
const QString kUnsubscribe = RequestActionList::unsubscribeKey();
const QString kTransition = RequestActionList::transitionKey();
const QString kActionsSection = QStringLiteral("com.atlassian.servicedesk:customer-request-actions");

DefaultDataHolder action(const QString &key, const std::optional<QString> &id, const std::optional<QString> &name,
                         const char *glyph)
{
    DefaultDataHolder row;
    row.key = key;
    row.id = id;
    row.name = name;
    row.imageFontAwsome = platform::IconGlyphs::text(QString::fromLatin1(glyph));
    return row;
}

void appendCloudActions(const Json &details, QList<DefaultDataHolder> &actions)
{
    // Named as the action it is: "sharedWith" titles the list of the people it is shared with.
    if (details["canShareRequest"].boolean() == true)
        actions.append(action(kShare, std::nullopt, Bundle::localized(QStringLiteral("share")), "share"));
    const Json transitions = details["workflowTransitions"];
    if (transitions.isArray())
        for (const Json &transition : transitions.elements()) {
            // The sites send whole numbers; anything else names no transition to perform.
            const std::optional<qint64> id = transition["id"].integer();
            if (id)
                actions.append(action(kTransition, QString::number(*id), transition["name"].string(), "transition"));
        }
    if (details["subscribeAction"].string() == QStringLiteral("unsubscribe"))
        actions.append(action(kUnsubscribe, std::nullopt, Bundle::localized(QStringLiteral("dontNotify")), "unsubscribe"));
    else
        actions.append(action(kSubscribe, std::nullopt, Bundle::localized(QStringLiteral("getNotifications")), "subscribe"));
}

DefaultDataHolder editAction()
{
    return action(QStringLiteral("edit"), std::nullopt, Bundle::localized(QStringLiteral("editRequest")), "edit");
}

bool hasActionsSection(const Json &details)
{
    for (const Json &section : details["actionSections"].elements()) {
        if (section["key"].string() == kActionsSection)
            return true;
    }
    return false;
}

bool isCloud()
{
    const Common common;
    return Common::isCloudSite(common.entityInfo && common.entityInfo->url ? *common.entityInfo->url : QString());
}

void appendServerActions(const Json &details, bool editable, QList<DefaultDataHolder> &actions)
{
    const Json sections = details["actionSections"];
    if (!sections.isArray())
        return;
    for (const Json &section : sections.elements()) {
        if (section["key"].string() != kActionsSection)
            continue;
        if (editable)
            actions.prepend(editAction());
        const Json items = section["items"];
        if (!items.isArray())
            return;
        for (const Json &item : items.elements()) {
            const std::optional<QString> key = item["key"].string();
            const std::optional<QString> label = item["label"].string();
            if (key == kSubscribe || key == kUnsubscribe)
                actions.append(action(*key, std::nullopt, label, key == kSubscribe ? "subscribe" : "unsubscribe"));
            else if (key == kShare)
                actions.append(action(kShare, std::nullopt, label, "share"));
            else if (item["styleClass"].string() == kTransition)
                actions.append(action(kTransition, item["params"]["transitionId"].string(), label, "transition"));
        }
        return;
    }
}

} // namespace

QList<DefaultDataHolder> RequestActionList::parseRequestActions(const Json &reqDetails, QList<DefaultDataHolder> actions,
                                                                bool editable)
{
    // Only an object can name actions.
    if (!reqDetails.isObject() || reqDetails.isEmpty())
        return actions;
    if (isCloud())
        appendCloudActions(reqDetails, actions);
    else
        appendServerActions(reqDetails, editable, actions);
    return actions;
}

QList<DefaultDataHolder> RequestActionList::withEditAction(const Json &reqDetails, QList<DefaultDataHolder> actions)
{
    if (!reqDetails.isObject() || isCloud() || !hasActionsSection(reqDetails))
        return actions;
    for (const DefaultDataHolder &row : std::as_const(actions)) {
        if (row.key == QStringLiteral("edit"))
            return actions;
    }
    actions.prepend(editAction());
    return actions;
}
