#include "details/DetailsNavigationController.h"

#include "details/Details.h"

DetailsNavigationController::DetailsNavigationController(QObject *parent)
    : platform::NavigationController(new Details, parent)
{
}
