#include "details/DetailsNavigationController.h"

#include "details/Comment.h"
#include "details/Details.h"
#include "form/screen/CreateFields.h"

#include <QPlainTextEdit>

DetailsNavigationController::DetailsNavigationController(QObject *parent)
    : platform::NavigationController(new Details, parent)
{
}

bool DetailsNavigationController::holdsUnsentWork(const platform::ViewController *column)
{
    const auto *navigation = qobject_cast<const platform::NavigationController *>(column);
    if (!navigation)
        return false;
    for (platform::ViewController *screen : navigation->viewControllers()) {
        if (auto *details = qobject_cast<Details *>(screen); details && details->holdsUnsentWork())
            return true;
        if (auto *transition = qobject_cast<Comment *>(screen); transition && transition->holdsUnsentWork())
            return true;
        if (auto *edit = qobject_cast<CreateFields *>(screen); edit && edit->holdsUnsentWork())
            return true;
    }
    return false;
}
