#include "notifications/NotificationNavigationController.h"

#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"

NotificationNavigationController::NotificationNavigationController(platform::ViewController *root, QObject *parent)
    : platform::NavigationController(root, parent)
{
}

void NotificationNavigationController::viewDidLoad()
{
    platform::NavigationController::viewDidLoad();
    navigationBar()->setTransparent(true);
    navigationBar()->setShowsHairline(false);
}
