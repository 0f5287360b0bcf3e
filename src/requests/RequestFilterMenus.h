#pragma once

#include "platform/core/Json.h"
#include "site/RequestFilterDataHolder.h"
#include "site/RquestListPickerData.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// The rows of the requests tab's four filter menus and the titles their choices give the
// buttons, from the last list answer: which list (mine, all, approvals, an organisation's),
// status, who created it, and request type. Several statuses and request types can be chosen
// at once on a cloud site outside the approvals list ("multi-choice").
class RequestFilterMenus {
public:
    // The literal value of the "any request type" row; it sends neither portal nor type.
    static QString anyRequestTypeValue() { return QStringLiteral("Any request type"); }

    static RquestListPickerData row(const QString &label, const std::optional<QString> &value);

    // My requests, all requests, approvals (only when there are any), then each organisation
    // by its id.
    static QList<RquestListPickerData> listTypeRows(int approvalsCount, const std::optional<platform::Json> &organisations);
    // The approval queries in the approvals list; otherwise anyone, me, where I take part,
    // and, when there are organisations, all of them then each one ("org-" and its id).
    static QList<RquestListPickerData> createdByRows(bool approvalsMode, const std::optional<platform::Json> &organisations);
    static QList<RquestListPickerData> statusRows(bool multiChoice);
    // Each portal, then its request types. In multi-choice the portal row has no value and
    // stands as the heading of its types. A portal without a text id or name, and a type
    // without a text name or value, have no sound row and are left out.
    static QList<RquestListPickerData> requestTypeRows(const QList<RequestFilterDataHolder> &catalogue, bool multiChoice);
    // A request type's row value: portal and type apart, so portal 3 type 12 is never
    // portal 31 type 2.
    static QString requestTypeValue(const QString &portalId, const QString &typeId);

    // The portals of a list answer with their request types, in the answer's order.
    static QList<RequestFilterDataHolder> catalogue(const platform::Json &value);

    // The button title of a status or request-type choice, with its trailing space: on a
    // cloud site the prefix and every chosen label ("Status: Open, Closed, "), noneKey's text
    // when nothing is chosen; on a server site the one chosen label.
    static QString choiceTitle(const QList<RquestListPickerData> &rows, bool cloud, const QString &prefixKey,
                               const QString &noneKey);

private:
    // Each organisation of the answer's "organisations" object as (name, id).
    static QList<QPair<QString, qint64>> organisationEntries(const std::optional<platform::Json> &organisations);
};
