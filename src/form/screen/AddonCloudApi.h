#pragma once

#include "site/RestApi.h"

#include <QString>

class QObject;

// The add-ons' own cloud services that keep part of a cloud form: the data-feed add-on's
// items configuration (base address: the setting nFeedCloudServiceURL) and the extender
// add-on's dynamic forms, create metadata, translations and bundled fields (the setting
// formsCloudServiceURL), and on the request screen the extender's right-panel data (its SLAs
// among them), dynamic-forms configuration, saved fields and bundle definitions of a request.
// Each call sends one header, "authorization: JWT <token>", also for
// an empty token. Ids and the locale go in as encoded path segments and query values, so
// none of them can change which resource is asked for.
class AddonCloudApi : public RestApi {
public:
    // GET <data feed>/api/items-configurations/portal/project/<project>/ticket-type/<type>.
    RestPromise getItemsConfiguration(QObject *context, const QString &projectId, const QString &requestTypeId,
                                      const QString &token) const;
    // GET <forms>/dynamic-forms/project/<project>/requestType/<type>.
    RestPromise getDynamicForms(QObject *context, const QString &projectId, const QString &requestTypeId,
                                const QString &token) const;
    // GET <forms>/request-createmeta?serviceDeskId=<desk>&requestTypeId=<type>&projectId=<project>.
    RestPromise getRequestCreatemeta(QObject *context, const QString &serviceDeskId, const QString &requestTypeId,
                                     const QString &projectId, const QString &token) const;
    // GET <forms>/translations/servicedesk/<portal>/requesttype/<type>/locale/<locale>?<project>:
    // the service takes the bare project id as the whole query.
    RestPromise getTranslations(QObject *context, const QString &portalId, const QString &requestTypeId,
                                const QString &locale, const QString &projectId, const QString &token) const;
    // GET <forms>/bundled-fields/<bundle>?projectId=<project>.
    RestPromise getBundledFields(QObject *context, const QString &bundleId, const QString &projectId,
                                 const QString &token) const;

    // GET <forms>/customer-portal/request-details-right-panel-data?requestId=<request>
    //     &requestTypeId=<type>&projectId=<project>.
    RestPromise getRequestDetailsPanelData(QObject *context, const QString &requestId, const QString &requestTypeId,
                                           const QString &projectId, const QString &token) const;
    // GET <forms>/request-details/project/<project>/requestType/<type>/dynamic-forms-config.
    RestPromise getRequestDetailsFormsConfig(QObject *context, const QString &projectId, const QString &requestTypeId,
                                             const QString &token) const;
    // GET <forms>/request-details/issue/<issue>?expand=renderedFields&fields=<fields>
    //     &properties=<properties>: the request's values of those fields and properties
    //     (both comma-separated lists, sent as one query value each).
    RestPromise getRequestDetailsIssue(QObject *context, const QString &issueId, const QString &fields,
                                       const QString &properties, const QString &token) const;
    // GET <forms>/request-details/project/<project>/issueType/<issue type>/bundled-fields.
    RestPromise getRequestDetailsBundledFields(QObject *context, const QString &projectId, const QString &issueTypeId,
                                               const QString &token) const;

    // The base addresses as the settings hold them now.
    static QString dataFeedService();
    static QString formsService();

private:
    static RestPromise send(RestCall call, const QString &token);
};
