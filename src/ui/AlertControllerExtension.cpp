/*
 * Fills alerts with the app's own lists. setRequestFilterPopUp puts a pick list into an alert the
 * caller already has, while presentChoiceList builds its own sheet through centredActionSheet and
 * presents it. The callbacks run long after these functions return, so they capture by value and
 * reach the sheet or action through a QPointer, which turns null once the object is deleted.
 */
#include "ui/AlertControllerExtension.h"

#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Device.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "site/Bundle.h"
#include "ui/AttachmentPopUp.h"
#include "ui/RequestFilterPopUp.h"

#include <QPointer>

#include <memory>

RequestFilterPopUp *AlertControllerExtension::setRequestFilterPopUp(platform::AlertController *alert,
                                                                    const QList<RquestListPickerData> &rows,
                                                                    const QList<RquestListPickerData> &preselected,
                                                                    bool multiple, Selection selection)
{
    // Returns before anything is created, and selection is dropped uncalled.
    if (!alert)
        return nullptr;
    if (!multiple) {
        auto *pickList = new RequestFilterPopUp(rows, preselected, false, std::move(selection));
        alert->setContentViewController(pickList);
        return pickList;
    }
    // The last list the pick list reported, confirmed by "select".
    auto held = std::make_shared<QList<RquestListPickerData>>();
    // Both closures share held: the pick list writes it and this action reads it. After reports of
    // [A] and then [A, B], a press hands on [A, B], because each report replaces the one before.
    auto *select = new platform::AlertAction(
        Bundle::localizedString(QStringLiteral("select")), platform::AlertAction::Style::Default,
        [held, selection](platform::AlertAction *) {
            if (selection)
                selection(*held);
        },
        alert);
    // held starts empty, so an earlier press would hand on an empty list that nobody had picked.
    select->setEnabled(false);
    QPointer<platform::AlertAction> action(select);
    auto *pickList = new RequestFilterPopUp(rows, preselected, true, [held, action](const QList<RquestListPickerData> &chosen) {
        *held = chosen;
        // The action is a child of the alert and may already be gone when a report arrives.
        if (action)
            action->setEnabled(true);
    });
    alert->setContentViewController(pickList);
    alert->addAction(select);
    return pickList;
}

platform::AlertController *AlertControllerExtension::centredActionSheet(const QString &message)
{
    auto *sheet = new platform::AlertController(QString(), message, platform::AlertController::Style::ActionSheet);
    if (platform::Device::isTablet()) {
        platform::Window *window = platform::Window::keyWindow();
        platform::ViewController *root = window ? window->rootViewController() : nullptr;
        // The empty rectangle marks a single point: for a root view of 1024 by 768 it is (511,
        // 383). Without a key window or a root view, the sheet gets no source here.
        if (root && root->view())
            sheet->setPopoverSource(root->view(), QRect(root->view()->rect().center(), QSize(0, 0)), false);
    }
    return sheet;
}

platform::AlertController *AlertControllerExtension::presentChoiceList(platform::ViewController *presenter,
                                                                       const QList<DefaultDataHolder> &rows,
                                                                       const QString &message, Choice choice,
                                                                       const QString &listName)
{
    platform::AlertController *sheet = centredActionSheet(message);
    QPointer<platform::AlertController> shown(sheet);
    auto *list = new AttachmentPopUp(rows, std::nullopt, [shown, choice](const DefaultDataHolder &row) {
        // Closing the sheet may take the list, and this function with it: copies go on.
        const DefaultDataHolder chosen = row;
        const Choice handOn = choice;
        // What the choice opens shows once the sheet has gone.
        if (!shown) {
            // There is no sheet left to dismiss, so the choice is handed on at once.
            if (handOn)
                handOn(chosen);
            return;
        }
        shown->dismiss(true, [chosen, handOn] {
            if (handOn)
                handOn(chosen);
        });
    });
    // listName wins over message. If both are empty, the list stays unnamed and its view is not
    // loaded here.
    const QString name = listName.isEmpty() ? message : listName;
    if (!name.isEmpty()) {
        list->setTitle(name);
        list->view();   // the table is made with the view
        if (platform::TableView *table = list->tableView())
            table->setAccessibleName(name);
    }
    sheet->setContentViewController(list);
    sheet->addAction(Bundle::localizedString(QStringLiteral("cancel")), platform::AlertAction::Style::Cancel);
    // Without a presenter the sheet is still built and returned, but not shown.
    if (presenter)
        presenter->present(sheet, true);
    return sheet;
}
