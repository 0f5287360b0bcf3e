/*
 * Sets up a split that shows both panes, borrows the display-mode button of an enclosing split
 * when there is one, and answers each collapse the same way.
 */
#include "ui/SplitViewController.h"

#include "platform/ui/NavigationItem.h"

SplitViewController::SplitViewController(QObject *parent) : platform::SplitViewController(parent) {}

void SplitViewController::viewDidLoad()
{
    platform::SplitViewController::viewDidLoad();
    setPreferredDisplayMode(DisplayMode::AllVisible);
    // Only a split that holds this one has a display-mode button to lend.
    platform::SplitViewController *outer = platform::ViewController::splitViewController();
    navigationItem()->setLeftBarButtonItem(outer ? outer->displayModeButtonItem() : nullptr);
    navigationItem()->setLeftItemsSupplementBackButton(true);
}

bool SplitViewController::collapseSecondaryOntoPrimary(platform::ViewController *, platform::ViewController *)
{
    // The answer ignores both controllers, so the outcome does not depend on what the panes show.
    return true;
}
