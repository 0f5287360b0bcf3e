/*
 * Turns the elements of a list answer into row records one by one, and derives from a record the
 * portal id, the resolved state and the status text. It keeps no state, so its calls may come in
 * any order.
 */
#include "requests/RequestRecords.h"

RequestDataHolder RequestRecords::record(const platform::Json &element)
{
    RequestDataHolder r;
    r.issueKey = element["key"].string();
    r.createdDate = element["reporterDisplayName"].string();
    r.requestFieldValuesSummary = element["summary"].string();
    const platform::Json icon = element["requestIcon"];
    if (icon.isInteger())
        r.requestTypeIcon = QString::number(*icon.integer());
    r.requestTypeName = element["portalName"].string();
    r.currentStatus = element["status"].string();
    r.serviceDeskId = element["portalBaseUrl"].string();
    r.resolution = element["resolution"].string();
    // categoryKey stands in only where resolution is missing; isResolved then judges it by the
    // same rule.
    if (!r.resolution)
        r.resolution = element["categoryKey"].string();
    r.iconUrl = element["iconUrl"].string();
    return r;
}

QList<RequestDataHolder> RequestRecords::records(const QList<platform::Json> &elements)
{
    QList<RequestDataHolder> out;
    out.reserve(elements.size());
    for (const platform::Json &element : elements)
        out.append(record(element));
    return out;
}

QString RequestRecords::portalIdOf(const RequestDataHolder &record)
{
    if (!record.serviceDeskId)
        return QString();
    // An address ending in "portal/7" gives "7"; one without a slash is returned whole.
    return record.serviceDeskId->split(u'/').last();
}

bool RequestRecords::isResolved(const RequestDataHolder &record, bool cloudSite)
{
    if (!record.resolution)
        return false;
    // Case is ignored, so "Done" and "DONE" count as well.
    return !cloudSite || record.resolution->toLower() == QStringLiteral("done");
}

QString RequestRecords::statusText(const RequestDataHolder &record)
{
    return record.currentStatus ? QStringLiteral(" ") + *record.currentStatus + QStringLiteral("  ") : QString();
}
