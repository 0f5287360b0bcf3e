/*
 * Turns the site's JSON and a few flags into label and value rows for the request filter menus.
 * organisationEntries reads the organisations for both the list type and the created-by menu.
 * Portals take two steps: catalogue parses them into holders, and requestTypeRows flattens these
 * into headings followed by their types. choiceTitle goes the other way, from chosen rows to one
 * line of text. The methods keep no state between calls.
 */
#include "requests/RequestFilterMenus.h"

#include "site/Bundle.h"

#include <cmath>

namespace {
QString requestFilterMenusText(const char *key) { return Bundle::localizedString(QString::fromLatin1(key)); }
} // namespace

// An absent value is distinct from an empty one: portal headings in the multi-choice list have
// none, while the "any status" row has an empty one.
RquestListPickerData RequestFilterMenus::row(const QString &label, const std::optional<QString> &value)
{
    RquestListPickerData r;
    r.label = label;
    r.value = value;
    return r;
}

QList<QPair<QString, qint64>> RequestFilterMenus::organisationEntries(const std::optional<platform::Json> &organisations)
{
    QList<QPair<QString, qint64>> out;
    if (!organisations)
        return out;
    // The list sits under a key of the same name inside the object; anything but an array there
    // gives no entries.
    const platform::Json list = (*organisations)["organisations"];
    if (!list.isArray())
        return out;
    for (const platform::Json &entry : list.elements()) {
        // An entry is kept even when incomplete: a missing name becomes empty and a missing id
        // becomes 0.
        const QString name = entry["name"].string().value_or(QString());
        qint64 id = 0;
        // A whole number is taken as it is; a fractional one is cut, so 12.7 becomes 12. Infinite
        // and NaN values are refused because converting them to qint64 is undefined.
        if (const std::optional<qint64> whole = entry["id"].integer())
            id = *whole;
        else if (const std::optional<double> number = entry["id"].number(); number && std::isfinite(*number))
            id = qint64(*number);
        out.append({name, id});
    }
    return out;
}

QList<RquestListPickerData> RequestFilterMenus::listTypeRows(int approvalsCount,
                                                            const std::optional<platform::Json> &organisations)
{
    // These rows use their localised label as value too, so the value changes with the language.
    // Organisation rows carry the bare id, such as "12".
    QList<RquestListPickerData> rows{row(requestFilterMenusText("myRequests"), requestFilterMenusText("myRequests")),
                                     row(requestFilterMenusText("allRequests"), requestFilterMenusText("allRequests"))};
    if (approvalsCount != 0)
        rows.append(row(requestFilterMenusText("approvals"), requestFilterMenusText("approvals")));
    for (const auto &[name, id] : organisationEntries(organisations))
        rows.append(row(name, QString::number(id)));
    return rows;
}

QList<RquestListPickerData> RequestFilterMenus::createdByRows(bool approvalsMode,
                                                             const std::optional<platform::Json> &organisations)
{
    // In approvals mode the organisations are not looked at.
    if (approvalsMode)
        return {row(requestFilterMenusText("waintingForMyApproval"), QStringLiteral("myPending")),
                row(requestFilterMenusText("approvalsHistory"), QStringLiteral("myApproval"))};
    QList<RquestListPickerData> rows{row(requestFilterMenusText("createdByAnyOne"), QStringLiteral("all")),
                                     row(requestFilterMenusText("createdByMe"), QString()),
                                     row(requestFilterMenusText("whereImParticipant"), QStringLiteral("others"))};
    const auto entries = organisationEntries(organisations);
    // The row for all organisations appears only when there is at least one. Each single one is
    // then prefixed, id 12 giving "org-12", which keeps ids apart from the fixed words;
    // listTypeRows uses no prefix.
    if (!entries.isEmpty())
        rows.append(row(requestFilterMenusText("organizationTitle"), QStringLiteral("all-orgs")));
    for (const auto &[name, id] : entries)
        rows.append(row(name, QStringLiteral("org-") + QString::number(id)));
    return rows;
}

QList<RquestListPickerData> RequestFilterMenus::statusRows(bool multiChoice)
{
    QList<RquestListPickerData> rows;
    // The "any" row exists only where a single row is chosen.
    if (!multiChoice)
        rows.append(row(requestFilterMenusText("anyStatus"), QString()));
    rows.append(row(requestFilterMenusText("openRequests"), QStringLiteral("open")));
    rows.append(row(requestFilterMenusText("closedRequests"), QStringLiteral("closed")));
    return rows;
}

QString RequestFilterMenus::requestTypeValue(const QString &portalId, const QString &typeId)
{
    // Portal "3" and type "25" give "3/25": a type is identified together with its portal.
    return portalId + u'/' + typeId;
}

QList<RquestListPickerData> RequestFilterMenus::requestTypeRows(const QList<RequestFilterDataHolder> &catalogue,
                                                               bool multiChoice)
{
    QList<RquestListPickerData> rows;
    if (!multiChoice)
        rows.append(row(requestFilterMenusText("anyRequestType"), anyRequestTypeValue()));
    for (const RequestFilterDataHolder &portal : catalogue) {
        // A portal without id or name is left out with all its types, since neither its heading
        // nor the types' values could be formed.
        if (!portal.id || !portal.name)
            continue;
        // With a single choice the heading carries the portal's name as value; in the multi-choice
        // list it has none. It stays even if no type below it is usable.
        RquestListPickerData heading = row(*portal.name, multiChoice ? std::nullopt : std::optional<QString>(*portal.name));
        heading.parentId = portal.id;
        rows.append(heading);
        const platform::Json types = portal.requestTypes.value_or(platform::Json());
        for (const platform::Json &type : types.elements()) {
            const std::optional<QString> name = type["displayValue"].string();
            const std::optional<QString> value = type["value"].string();
            if (!name || !value)
                continue;
            // value holds the joined form, while parentId and childId keep the two halves apart,
            // so they need not be split again.
            RquestListPickerData r = row(*name, requestTypeValue(*portal.id, *value));
            if (const std::optional<qint64> icon = type["requestTypeIcon"].integer())
                r.imageString = QString::number(*icon);
            r.parentId = portal.id;
            r.childId = value;
            r.iconUrl = type["iconUrl"].string();
            rows.append(r);
        }
    }
    return rows;
}

// Incomplete portals are kept here with unset fields; requestTypeRows is what skips them.
QList<RequestFilterDataHolder> RequestFilterMenus::catalogue(const platform::Json &value)
{
    QList<RequestFilterDataHolder> out;
    if (!value.isArray())
        return out;
    for (const platform::Json &entry : value.elements()) {
        RequestFilterDataHolder portal;
        portal.id = entry["id"].string();
        portal.name = entry["name"].string();
        // requestTypes stays unset when the key is absent, which keeps that case apart from an
        // empty list.
        if (entry.contains("requestTypes"))
            portal.requestTypes = entry["requestTypes"];
        out.append(portal);
    }
    return out;
}

// In cloud mode all chosen labels follow the prefix, each with a comma and a space after it, or
// the text for noneKey stands alone. Otherwise only the first row counts. A space is added at the
// end in each case, so an empty choice outside cloud mode gives a single space, not an empty
// string.
QString RequestFilterMenus::choiceTitle(const QList<RquestListPickerData> &rows, bool cloud, const QString &prefixKey,
                                        const QString &noneKey)
{
    QString title;
    if (cloud) {
        if (rows.isEmpty()) {
            title = Bundle::localizedString(noneKey);
        } else {
            title = Bundle::localizedString(prefixKey) + QStringLiteral(": ");
            for (const RquestListPickerData &r : rows)
                title += r.label.value_or(QString()) + QStringLiteral(", ");
        }
    } else {
        title = rows.isEmpty() ? QString() : rows.first().label.value_or(QString());
    }
    return title + u' ';
}
