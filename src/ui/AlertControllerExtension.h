#pragma once

#include "site/RquestListPickerData.h"

#include <QList>

#include <functional>

namespace platform {
class AlertController;
}

class RequestFilterPopUp;

// What the app adds to the platform's alert.
class AlertControllerExtension {
public:
    using Selection = std::function<void(const QList<RquestListPickerData> &)>;

    // Makes a pick list of rows the alert's content, the preselected rows marked. With one
    // choice every tap on a choosable row calls selection with just that row, and the
    // caller closes the alert. With several, the alert gets a "select" action, disabled until
    // the first tick or untick, that confirms the last list the pick list reported. Adds no
    // cancel action and presents nothing.
    static RequestFilterPopUp *setRequestFilterPopUp(platform::AlertController *alert,
                                                     const QList<RquestListPickerData> &rows,
                                                     const QList<RquestListPickerData> &preselected, bool multiple,
                                                     Selection selection);
};
