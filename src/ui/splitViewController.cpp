#include "ui/splitViewController.h"

#include "platform/ui/NavigationItem.h"

splitViewController::splitViewController(QObject *parent) : platform::SplitViewController(parent) {}

void splitViewController::viewDidLoad()
{
    platform::SplitViewController::viewDidLoad();
    setPreferredDisplayMode(DisplayMode::AllVisible);
    // Only a split that holds this one has a display-mode button to lend.
    platform::SplitViewController *outer = platform::ViewController::splitViewController();
    navigationItem()->setLeftBarButtonItem(outer ? outer->displayModeButtonItem() : nullptr);
    navigationItem()->setLeftItemsSupplementBackButton(true);
}

bool splitViewController::collapseSecondaryOntoPrimary(platform::ViewController *, platform::ViewController *)
{
    return true;
}
