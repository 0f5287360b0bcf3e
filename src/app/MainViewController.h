#pragma once

#include "platform/ui/TabBarController.h"

// The signed-in user's tab bar: home, my requests, notifications and profile, in that
// order. The notifications tab's badge follows the application's icon badge.
class MainViewController : public platform::TabBarController {
    Q_OBJECT
public:
    static constexpr int homeTab = 0;
    static constexpr int requestsTab = 1;
    static constexpr int notificationsTab = 2;
    static constexpr int profileTab = 3;

    // Only the screen registry makes it: the tabs' screens come from there.
    explicit MainViewController(const QList<platform::ViewController *> &tabs, QObject *parent = nullptr);

    // The tabs' screens by the identifiers of the registry, in tab order.
    static QStringList tabIdentifiers();
    // The tab built from the registry's identifier, or null when it is missing: the indexes
    // above hold only while every tab is there.
    platform::ViewController *tab(const QString &identifier) const;
    // The identifier a tab was built from (empty for a screen from elsewhere).
    static QString identifierOf(const platform::ViewController *tab);
    // Builds the tab bar with the registered tab screens (a missing one is left out).
    static MainViewController *fromRegistry();

    void updateNotificationBadge();
    // Each arrival of "ReceiveData" refreshes the badge on the next turn.
    void onReceiveData();

protected:
    void viewDidLoad() override;

private:
    void scheduleBadgeRefresh();
};
