#include "portals/PortalsNavigationController.h"

#include "platform/ui/TabBarItem.h"
#include "portals/Portals.h"
#include "site/Bundle.h"

PortalsNavigationController::PortalsNavigationController(QObject *parent)
    : platform::NavigationController(new Portals, parent)
{
    tabBarItem()->setTitle(Bundle::localizedString(QStringLiteral("portals")));
}
