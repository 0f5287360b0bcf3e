#pragma once

#include "platform/ui/NavigationController.h"

// The navigation container of the notifications list, under a transparent bar.
class NotificationNavigationController : public platform::NavigationController {
    Q_OBJECT
public:
    explicit NotificationNavigationController(platform::ViewController *root, QObject *parent = nullptr);

protected:
    void viewDidLoad() override;
};
