#pragma once

#include "site/DefaultDataHolder.h"
#include "site/RquestListPickerData.h"

#include <QList>

#include <functional>

namespace platform {
class AlertController;
class ViewController;
} // namespace platform

class AttachmentPopUp;
class RequestFilterPopUp;

// What the app adds to the platform's alert.
class AlertControllerExtension {
public:
    using Selection = std::function<void(const QList<RquestListPickerData> &)>;
    using Choice = std::function<void(const DefaultDataHolder &row)>;

    // An action sheet without a title; on a tablet it opens at the centre of the window's
    // root screen, without an arrow.
    static platform::AlertController *centredActionSheet(const QString &message);
    // A list of choices in such a sheet under message, with "cancel", presented by
    // presenter. A choice closes the sheet, then, once it has gone, goes to choice.
    // listName names the list for a screen reader where the sheet has no message.
    static platform::AlertController *presentChoiceList(platform::ViewController *presenter,
                                                        const QList<DefaultDataHolder> &rows,
                                                        const QString &message, Choice choice,
                                                        const QString &listName = {});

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
