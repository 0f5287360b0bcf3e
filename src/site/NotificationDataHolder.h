#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// One entry of the notifications tab. Filled field by field from the site's JSON by the screen
// that reads it; a key the JSON lacks leaves its field absent.
struct NotificationDataHolder {
    std::optional<QString> notificationTitle;
    std::optional<QString> issueKey;
    std::optional<QString> notificationMessage;
    std::optional<qint64> notificationId;
    std::optional<QString> eventType;
    // Avatar of the person who caused it.
    std::optional<QString> actionMakerAvatarUrl;
    std::optional<qint64> editedPropertyId;
    // The date as cloud sites send it.
    std::optional<QString> notificationCloudDate;
    // The date as server sites send it.
    std::optional<qint64> notificationDate;
    std::optional<qint64> portalId;
};
