// The notifications tab.
#include "ScreenTour.h"
#include "ScreenTourSupport.h"

#include "CompanionRoutes.h"
#include "FakeSite.h"
#include "Reply.h"
#include "notifications/Notifications.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SplitViewController.h"
#include "platform/ui/TabBarController.h"
#include "site/CoreDataStack.h"
#include "site/UserDetails.h"

using namespace tour;

// Gives the demo user a history of six rows, opens the tab at index 2 and shoots its list filled,
// loading, empty and failed. The history must be stored before the tab is selected, and each later
// reply must be scripted before the reload that fetches it. The first tab is selected again at the
// end.
void ScreenTour::notificationsTab(platform::TabBarController *tabs)
{
    // A missing tab or one of another type gives null here, and the guards below then leave before
    // any data or selection has changed.
    auto *split = qobject_cast<platform::SplitViewController *>(tabs->viewControllers().value(2));
    auto *navigation = split ? qobject_cast<platform::NavigationController *>(split->primaryViewController()) : nullptr;
    if (!navigation)
        return;
    const auto user = CoreDataStack().fetchOrCreate<UserDetails>();
    // An existing key is kept. The history below is stored under this same key, so the two cannot
    // differ.
    if (!user->userInfokey)
        user->userInfokey = QStringLiteral("demo");
    std::string history = "[";
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const char *titles[] = {"Printer on floor 3 is jammed", "VPN access for the new laptop", "Broken monitor cable",
                            "Parking badge", "Access to the sales share", "New phone"};
    // Builds the array by hand, with a comma before each row but the first. Dates step back three
    // hours a row: row 0 is 1 hour old, row 1 is 4 and row 5 is 16, so the newest comes first.
    for (int i = 0; i < 6; ++i)
        history += (i ? "," : "") + std::string(R"({"issueKey":"DEMO-)") + std::to_string(i + 1)
                   + R"(","notificationTitle":")" + titles[i]
                   + R"(","notificationMessage":"Jane Doe commented: we are on it and will update you shortly.","portalId":1,"notificationDate":)"
                   + std::to_string(now - (i * 3 + 1) * 3600000LL) + "}";
    site_->companion().setHistory(user->userInfokey->toStdString(),
                                  history + "]");
    tabs->setSelectedIndex(2);
    auto *list = qobject_cast<Notifications *>(navigation->topViewController());
    if (!list)
        return;
    // An idle list alone proves nothing, as it may not have begun loading; requiring a row as well
    // shows that the history has arrived.
    waitFor([list] { return !list->isLoadingFirstPage() && list->tableView->numberOfRows(0) > 0; });
    settle(300);
    shoot(QStringLiteral("Notifications"), QStringLiteral("new rows tinted"));

    // One empty answer serves two shots: the loading one before it is handled and the empty one
    // after.
    site_->script("GET", std::string(testsite::CompanionRoutes::kServletPrefix) + "/NotificationsHistory",
                  testsite::Reply::json("[]", 200), 1);
    list->reloadNotifications();
    // The old rows are dropped by hand and the table told, or they would still fill the loading
    // shot. No settle comes before that shot, since waiting would give the answer time to arrive.
    list->notificationArrayDataHolder.clear();
    list->tableView->reloadData();
    shoot(QStringLiteral("Notifications"), QStringLiteral("loading"));
    waitFor([list] { return !list->isLoadingFirstPage(); });
    settle(200);
    shoot(QStringLiteral("Notifications"), QStringLiteral("empty"));

    // Here the failure comes from the status, 404 with no body, whereas the empty list above came
    // from a 200 holding an empty array.
    site_->script("GET", std::string(testsite::CompanionRoutes::kServletPrefix) + "/NotificationsHistory",
                  testsite::Reply::empty(404), 1);
    list->reloadNotifications();
    waitFor([list] { return !list->isLoadingFirstPage(); });
    settle(200);
    shoot(QStringLiteral("Notifications"), QStringLiteral("failure: addOnIsNotInstalled"));
    tabs->setSelectedIndex(0);
}
