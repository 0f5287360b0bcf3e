#pragma once

#include <memory>

#include "site/Common.h"
#include "platform/ui/ViewController.h"

class QPushButton;
class UserInfo;

namespace platform {
class ActivityIndicator;
}

// The app's first screen ("Main"): it decides, from the stored site record, whether the
// site screen or the tab bar follows, and gives way at once.
class SwitcherScreen : public platform::ViewController {
    Q_OBJECT
public:
    explicit SwitcherScreen(QObject *parent = nullptr);

    Common common;
    platform::ActivityIndicator *activityIndicatorView = nullptr;
    QPushButton *sendLogFileButton = nullptr;
    std::shared_ptr<UserInfo> newUser;

    // The decision itself (also run on the next turn after the view has loaded).
    void decide();

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;

private:
    bool decided_ = false;
};
