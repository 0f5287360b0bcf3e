// The requests tab and its filters.
#include "ScreenTour.h"
#include "ScreenTourSupport.h"

#include "FakeSite.h"
#include "Reply.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Banner.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SplitViewController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "requests/RequestFilterMenus.h"
#include "requests/Requests.h"
#include "session/RequestWrites.h"
#include "ui/AlertControllerExtension.h"
#include "ui/RequestFilterPopUp.h"

#include <QPushButton>

using namespace tour;

// Pictures the requests list filled, loading, empty, failed and with approvals, along with its
// filter menus, and has writeEndBanners show how a write can end. The list's states are forced by
// scripting single answers for the models path and then calling reloadForChoice, so the load after
// each goes back to the site's usual answer. Menus and banners are closed before the next step,
// because they lie over the same window. The approvals flag is taken back and the list loaded
// again before tab 0 is selected.
void ScreenTour::requestsTab(platform::TabBarController *tabs)
{
    // The list is the top screen of the split view's primary side. A tab of another kind gives
    // null at one of the casts and ends the method.
    auto *split = qobject_cast<platform::SplitViewController *>(tabs->viewControllers().value(1));
    auto *navigation = split ? qobject_cast<platform::NavigationController *>(split->primaryViewController()) : nullptr;
    if (!navigation)
        return;
    tabs->setSelectedIndex(1);
    auto *list = qobject_cast<Requests *>(navigation->topViewController());
    if (!list)
        return;
    const std::string models = "/rest/servicedesk/1/customer/models";
    auto idle = [list] { return !list->isLoading(); };
    // Rows are asked for as well, because a list that hasn't begun to load is also not loading.
    waitFor([list] { return !list->isLoading() && list->tableView->numberOfRows(0) > 0; });
    settle(600);
    shoot(QStringLiteral("Requests"), QStringLiteral("filled"));
    writeEndBanners();
    requestRowActions(list);

    // The four filter menus, each as it opens.
    const QList<QPair<QPushButton *, QString>> menus = {{list->buttonRequestListTitle, QStringLiteral("list type menu")},
                                                        {list->buttonRequestStatus, QStringLiteral("status menu")},
                                                        {list->buttonCreatedWith, QStringLiteral("created-by menu")},
                                                        {list->buttonRequestType, QStringLiteral("request-type menu")}};
    // A button may be null, and its menu is then skipped. Each menu is answered before the next
    // click, so topAlert() can't return the one before.
    for (const auto &[button, state] : menus) {
        if (!button)
            continue;
        button->click();
        waitFor([this] { return platform::AlertController::topAlert(window()) != nullptr; }, 3000);
        settle(300);
        shoot(QStringLiteral("Requests"), state);
        answerTopAlert();
    }
    // Several statuses at once, as a cloud site offers them: one preselected, one ticked.
    {
        auto *sheet = new platform::AlertController(QString(), QString(), platform::AlertController::Style::ActionSheet);
        // The sheet is put together here with the rows of a cloud site instead of being opened by
        // a button. The open status is passed in as the row already chosen.
        RequestFilterPopUp *pickList = AlertControllerExtension::setRequestFilterPopUp(
            sheet, RequestFilterMenus::statusRows(true), {Requests::openStatusRow()}, true, {});
        pickList->setTitle(text("status"));
        sheet->addAction(text("cancel"), platform::AlertAction::Style::Cancel);
        platform::ViewController::presentOnRootViewController(sheet, false, {}, false);
        settle(200);
        // The row ticked below is the second, index 1, so the list needs at least two rows.
        if (pickList && pickList->tableView()->numberOfRows(0) > 1) {
            const platform::IndexPath closed{0, 1};
            // selectRow marks the row in the table, and didSelectRow runs the pick list's own
            // handling of a choice; together they stand in for a tap.
            pickList->tableView()->selectRow(closed);
            pickList->didSelectRow(pickList->tableView(), closed);
        }
        settle(200);
        shoot(QStringLiteral("Requests"), QStringLiteral("status menu, several ticked"));
        answerTopAlert();
    }

    // The delay of 1500 ms keeps the list loading long enough for the picture taken right after
    // reloadForChoice. The same answer, with no requests in it, then gives the empty state.
    site_->script("POST", models, testsite::Reply::json(R"({"allReqFilter":{"requests":[],"totalPages":0,"selectedPage":1}})")
                                      .withDelay(1500),
                  1);
    // Old rows would otherwise still be seen in the loading picture. The array is emptied first,
    // since reloadData draws from it.
    list->requestArrayDataHolder.clear();
    list->tableView->reloadData();
    list->reloadForChoice();
    shoot(QStringLiteral("Requests"), QStringLiteral("loading"));
    waitFor(idle);
    settle(200);
    shoot(QStringLiteral("Requests"), QStringLiteral("empty"));

    // Fails one load only, so the approvals load that follows is answered normally.
    site_->script("POST", models, testsite::Reply::empty(500), 1);
    list->reloadForChoice();
    waitFor(idle);
    settle(200);
    shoot(QStringLiteral("Requests"), QStringLiteral("failure: internalServerError"));

    list->isApprovalAvailable = true;
    list->reloadForChoice();
    waitFor([list] { return !list->isLoading() && list->tableView->numberOfRows(0) > 0; });
    settle(600);
    shoot(QStringLiteral("Requests"), QStringLiteral("approvals"));
    // Loads the list once more without approvals, so it isn't left showing them to whatever uses
    // this tab next.
    list->isApprovalAvailable = false;
    list->reloadForChoice();
    waitFor(idle);
    settle(300);
    tabs->setSelectedIndex(0);
}

// How a write ended, told over the window when no screen of its request showed it: refused in
// the site's words with the form offered again, no answer, and a form that never went.
void ScreenTour::writeEndBanners()
{
    struct End {
        const char *state;
        RequestWrites::Kind kind;
        RequestWrites::Outcome outcome;
        bool offersForm;
    };
    // One row for each kind of write shown. Only the edit and the creation offer their form again;
    // the comment's banner has no button.
    const End ends[] = {
        {"banner: a write refused, its form offered", RequestWrites::Kind::Edit, RequestWrites::Outcome::Refused, true},
        {"banner: a write without an answer", RequestWrites::Kind::Comment, RequestWrites::Outcome::NoAnswer, false},
        {"banner: a creation without an answer", RequestWrites::Kind::Creation, RequestWrites::Outcome::NoAnswer, true},
    };
    for (const End &end : ends) {
        // A creation is told without a request key, while the other kinds name DESK-1.
        platform::Banner *banner = RequestWrites::sayInBanner(end.kind == RequestWrites::Kind::Creation ? QString() : QStringLiteral("DESK-1"),
                                                              end.kind, end.outcome, QStringLiteral("Summary is locked while the request is reviewed."));
        if (!banner)
            continue;
        // The button is there for the picture, so its action does nothing.
        if (end.offersForm)
            banner->addAction(text("openFormAgain"), banner, [] {});
        settle(300);
        shoot(QStringLiteral("Requests"), QString::fromUtf8(end.state));
        // The banner is dismissed and given time to go, so that it doesn't show in the next one's
        // picture.
        banner->dismiss();
        settle(300);
    }
    // A creation that was never sent has no outcome to pass on, so it has its own call, with the
    // message handed in.
    if (platform::Banner *banner = RequestWrites::sayNotSentInBanner(QString(), text("createNotSent"))) {
        banner->addAction(text("openFormAgain"), banner, [] {});
        settle(300);
        shoot(QStringLiteral("Requests"), QStringLiteral("banner: a creation that never went"));
        banner->dismiss();
        settle(300);
    }
}
