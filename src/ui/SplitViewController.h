#pragma once

#include "platform/ui/SplitViewController.h"

// The split container of the tablet layout: list and details side by side where the width
// allows, and only the list (the details dropped) where it does not.
class SplitViewController : public platform::SplitViewController {
    Q_OBJECT
public:
    explicit SplitViewController(QObject *parent = nullptr);

protected:
    void viewDidLoad() override;
    bool collapseSecondaryOntoPrimary(platform::ViewController *secondary,
                                      platform::ViewController *primary) override;
};
