#pragma once

#include "platform/core/Json.h"
#include "site/NotificationDataHolder.h"

#include <QList>
#include <QString>

#include <optional>

// One history answer read into rows; pure, so it runs on a worker thread.
struct NotificationPage {
    enum class Kind { Rows, Empty, Error };

    Kind kind = Kind::Empty;
    // The companion's own refusal ({"error": "..."}), shown as it stands.
    QString errorText;
    QList<NotificationDataHolder> rows;

    // lookAtError: only a first page tells an "error" answer apart.
    static NotificationPage parse(const platform::Json &answer, bool lookAtError);
    static NotificationDataHolder record(const platform::Json &element);
};
