#pragma once

#include "platform/core/Json.h"
#include "site/RequestDataHolder.h"

#include <QList>
#include <QString>

// The rows of a page of the requests list, read from the site's answer. Pure, so a page
// is read on a worker thread.
class RequestRecords {
public:
    RequestRecords() = delete;

    // One element of the answer's list; values of another JSON type than expected leave
    // their field absent.
    static RequestDataHolder record(const platform::Json &element);
    static QList<RequestDataHolder> records(const QList<platform::Json> &elements);

    // The last "/"-separated part of the portal's base address; empty without one.
    static QString portalIdOf(const RequestDataHolder &record);
    // Resolved: any resolution on a server site; on a cloud site only a "done" one.
    static bool isResolved(const RequestDataHolder &record, bool cloudSite);
    // The lozenge's text: the status between one space and two.
    static QString statusText(const RequestDataHolder &record);
};
