#include "form/screen/AddonCloudApi.h"

#include "platform/core/AppSettings.h"
#include "platform/core/PercentEncoding.h"
#include "platform/core/Services.h"
#include "platform/core/UrlBuilder.h"

using platform::UrlBuilder;

namespace {

QString setting(QString (platform::AppSettings::*read)() const)
{
    const platform::AppSettings *settings = platform::Services::current().settings;
    return settings ? (settings->*read)() : QString();
}

RestCall cloudCall(QObject *context, const QUrl &url, const QString &message)
{
    RestCall call(context, "GET", url);
    // The service is handed the token it needs, never the site's session.
    call.toService();
    call.log(message, LogValue(url.toString(QUrl::FullyEncoded)));
    return call;
}

} // namespace

QString AddonCloudApi::dataFeedService() { return setting(&platform::AppSettings::nFeedCloudServiceURL); }

QString AddonCloudApi::formsService() { return setting(&platform::AppSettings::formsCloudServiceURL); }

// The call base refuses what cannot go out: an address without a host (no setting) and a
// token with a control character.
RestPromise AddonCloudApi::send(RestCall call, const QString &token)
{
    call.headers({{"authorization", QByteArrayLiteral("JWT ") + token.toUtf8()}});
    return json(call);
}

RestPromise AddonCloudApi::getItemsConfiguration(QObject *context, const QString &projectId,
                                                 const QString &requestTypeId, const QString &token) const
{
    const QString base = dataFeedService();
    const QUrl url = UrlBuilder(base)
                         .segments({QStringLiteral("api"), QStringLiteral("items-configurations"), QStringLiteral("portal"),
                                    QStringLiteral("project"), projectId, QStringLiteral("ticket-type"), requestTypeId})
                         .build();
    return send(cloudCall(context, url, QStringLiteral("Get nFeed Items Configuration :")), token);
}

RestPromise AddonCloudApi::getDynamicForms(QObject *context, const QString &projectId, const QString &requestTypeId,
                                           const QString &token) const
{
    const QString base = formsService();
    const QUrl url = UrlBuilder(base)
                         .segments({QStringLiteral("dynamic-forms"), QStringLiteral("project"), projectId,
                                    QStringLiteral("requestType"), requestTypeId})
                         .build();
    return send(cloudCall(context, url, QStringLiteral("Get Dynamic Forms :")), token);
}

RestPromise AddonCloudApi::getRequestCreatemeta(QObject *context, const QString &serviceDeskId,
                                                const QString &requestTypeId, const QString &projectId,
                                                const QString &token) const
{
    const QString base = formsService();
    const QUrl url = UrlBuilder(base)
                         .segment(QStringLiteral("request-createmeta"))
                         .query(QStringLiteral("serviceDeskId"), serviceDeskId)
                         .query(QStringLiteral("requestTypeId"), requestTypeId)
                         .query(QStringLiteral("projectId"), projectId)
                         .build();
    return send(cloudCall(context, url, QStringLiteral("Get Request Createmeta :")), token);
}

RestPromise AddonCloudApi::getTranslations(QObject *context, const QString &portalId, const QString &requestTypeId,
                                           const QString &locale, const QString &projectId,
                                           const QString &token) const
{
    const QString base = formsService();
    const QUrl url = UrlBuilder(base)
                         .segments({QStringLiteral("translations"), QStringLiteral("servicedesk"), portalId,
                                    QStringLiteral("requesttype"), requestTypeId, QStringLiteral("locale"), locale})
                         .encodedPath(u'?' + QString::fromLatin1(platform::PercentEncoding::component(projectId)))
                         .build();
    return send(cloudCall(context, url, QStringLiteral("Get Translations :")), token);
}

RestPromise AddonCloudApi::getBundledFields(QObject *context, const QString &bundleId, const QString &projectId,
                                            const QString &token) const
{
    const QString base = formsService();
    const QUrl url = UrlBuilder(base)
                         .segments({QStringLiteral("bundled-fields"), bundleId})
                         .query(QStringLiteral("projectId"), projectId)
                         .build();
    return send(cloudCall(context, url, QStringLiteral("Get Bundled Fields :")), token);
}

RestPromise AddonCloudApi::getRequestDetailsPanelData(QObject *context, const QString &requestId,
                                                      const QString &requestTypeId, const QString &projectId,
                                                      const QString &token) const
{
    const QString base = formsService();
    const QUrl url = UrlBuilder(base)
                         .segments({QStringLiteral("customer-portal"), QStringLiteral("request-details-right-panel-data")})
                         .query(QStringLiteral("requestId"), requestId)
                         .query(QStringLiteral("requestTypeId"), requestTypeId)
                         .query(QStringLiteral("projectId"), projectId)
                         .build();
    return send(cloudCall(context, url, QStringLiteral("Get Request Details Panel Data :")), token);
}

RestPromise AddonCloudApi::getRequestDetailsFormsConfig(QObject *context, const QString &projectId,
                                                        const QString &requestTypeId, const QString &token) const
{
    const QString base = formsService();
    const QUrl url = UrlBuilder(base)
                         .segments({QStringLiteral("request-details"), QStringLiteral("project"), projectId,
                                    QStringLiteral("requestType"), requestTypeId, QStringLiteral("dynamic-forms-config")})
                         .build();
    return send(cloudCall(context, url, QStringLiteral("Get Request Details Forms Config :")), token);
}

RestPromise AddonCloudApi::getRequestDetailsIssue(QObject *context, const QString &issueId, const QString &fields,
                                                  const QString &properties, const QString &token) const
{
    const QString base = formsService();
    const QUrl url = UrlBuilder(base)
                         .segments({QStringLiteral("request-details"), QStringLiteral("issue"), issueId})
                         .query(QStringLiteral("expand"), QStringLiteral("renderedFields"))
                         .query(QStringLiteral("fields"), fields)
                         .query(QStringLiteral("properties"), properties)
                         .build();
    return send(cloudCall(context, url, QStringLiteral("Get Request Details Issue :")), token);
}

RestPromise AddonCloudApi::getRequestDetailsBundledFields(QObject *context, const QString &projectId,
                                                          const QString &issueTypeId, const QString &token) const
{
    const QString base = formsService();
    const QUrl url = UrlBuilder(base)
                         .segments({QStringLiteral("request-details"), QStringLiteral("project"), projectId,
                                    QStringLiteral("issueType"), issueTypeId, QStringLiteral("bundled-fields")})
                         .build();
    return send(cloudCall(context, url, QStringLiteral("Get Request Details Bundled Fields :")), token);
}
