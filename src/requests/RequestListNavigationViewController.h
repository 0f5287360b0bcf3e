#pragma once

#include "platform/ui/NavigationController.h"

// The navigation container of the requests list, under a bar that draws no background and
// no hairline of its own; on a phone the opened requests are presented through it.
class RequestListNavigationViewController : public platform::NavigationController {
    Q_OBJECT
public:
    explicit RequestListNavigationViewController(platform::ViewController *root, QObject *parent = nullptr);

protected:
    void viewDidLoad() override;
};
