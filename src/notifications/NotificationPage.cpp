#include "notifications/NotificationPage.h"

NotificationDataHolder NotificationPage::record(const platform::Json &element)
{
    NotificationDataHolder r;
    r.notificationTitle = element["notificationTitle"].string();
    r.issueKey = element["issueKey"].string();
    r.notificationMessage = element["notificationMessage"].string();
    r.notificationId = element["notificationId"].integer();
    r.actionMakerAvatarUrl = element["actionMakerAvatarUrl"].string();
    r.editedPropertyId = element["editedPropertyId"].integer();
    const platform::Json date = element["notificationDate"];
    r.notificationCloudDate = date.string();
    r.notificationDate = date.integer();
    r.portalId = element["portalId"].integer();
    if (r.portalId == 0)
        r.portalId.reset();
    return r;
}

NotificationPage NotificationPage::parse(const platform::Json &answer, bool lookAtError)
{
    NotificationPage page;
    if (lookAtError) {
        if (const std::optional<QString> error = answer["error"].string()) {
            page.kind = Kind::Error;
            page.errorText = *error;
            return page;
        }
    }
    if (!answer.isArray() || answer.size() == 0)
        return page;
    page.kind = Kind::Rows;
    const QList<platform::Json> elements = answer.elements();
    page.rows.reserve(elements.size());
    for (const platform::Json &element : elements)
        page.rows.append(record(element));
    return page;
}
