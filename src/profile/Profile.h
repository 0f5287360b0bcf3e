#pragma once

#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <memory>

class UserDetails;
class UserInfo;

namespace platform {
class ActivityIndicator;
class TableView;
} // namespace platform

// The profile tab. For now it holds the one setting that cannot wait: signing out, after a
// confirmation. Signing out withdraws the device's push registration (whatever the answer),
// cancels what is still running and ends the session on this device.
class Profile : public platform::ViewController,
                public platform::TableViewDataSource,
                public platform::TableViewDelegate {
    Q_OBJECT
public:
    explicit Profile(QObject *parent = nullptr);
    ~Profile() override;

    static constexpr int rowHeight = 68;

    platform::TableView *tableView = nullptr;
    platform::ActivityIndicator *activityIndicatorView = nullptr;
    std::shared_ptr<UserDetails> entityDetails;
    std::shared_ptr<UserInfo> entityInfo;

    // The confirmation: an empty title, "signoutMessage", "signout" and "cancel".
    void showSignOutConfirmation();
    void signOut();

    int numberOfRows(platform::TableView *table, int section) override;
    QWidget *cellForRow(platform::TableView *table, const platform::IndexPath &indexPath) override;
    int heightForRow(platform::TableView *table, const platform::IndexPath &indexPath) override;
    void didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath) override;

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void loadProfile();
    bool signingOut_ = false;
};
