/*
 * Hands its root controller to the base class and, once the base has loaded, makes the bar
 * transparent and takes away its hairline.
 */
#include "requests/RequestListNavigationViewController.h"

#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"

RequestListNavigationViewController::RequestListNavigationViewController(platform::ViewController *root, QObject *parent)
    : platform::NavigationController(root, parent)
{
}

void RequestListNavigationViewController::viewDidLoad()
{
    platform::NavigationController::viewDidLoad();
    navigationBar()->setTransparent(true);
    navigationBar()->setShowsHairline(false);
}
