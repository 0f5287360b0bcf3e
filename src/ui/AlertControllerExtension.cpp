#include "ui/AlertControllerExtension.h"

#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "site/Bundle.h"
#include "ui/RequestFilterPopUp.h"

#include <QPointer>

#include <memory>

RequestFilterPopUp *AlertControllerExtension::setRequestFilterPopUp(platform::AlertController *alert,
                                                                    const QList<RquestListPickerData> &rows,
                                                                    const QList<RquestListPickerData> &preselected,
                                                                    bool multiple, Selection selection)
{
    if (!alert)
        return nullptr;
    if (!multiple) {
        auto *pickList = new RequestFilterPopUp(rows, preselected, false, std::move(selection));
        alert->setContentViewController(pickList);
        return pickList;
    }
    // The last list the pick list reported, confirmed by "select".
    auto held = std::make_shared<QList<RquestListPickerData>>();
    auto *select = new platform::AlertAction(
        Bundle::localizedString(QStringLiteral("select")), platform::AlertAction::Style::Default,
        [held, selection](platform::AlertAction *) {
            if (selection)
                selection(*held);
        },
        alert);
    select->setEnabled(false);
    QPointer<platform::AlertAction> action(select);
    auto *pickList = new RequestFilterPopUp(rows, preselected, true, [held, action](const QList<RquestListPickerData> &chosen) {
        *held = chosen;
        if (action)
            action->setEnabled(true);
    });
    alert->setContentViewController(pickList);
    alert->addAction(select);
    return pickList;
}
