#include "details/detailsNavigationController.h"

#include "details/details.h"

detailsNavigationController::detailsNavigationController(QObject *parent)
    : platform::NavigationController(new details, parent)
{
}
