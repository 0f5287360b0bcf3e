/*
 * Builds a navigation stack rooted in a RequestList, taken from the app's screen registry when
 * that can supply one and created directly otherwise, and finds the list again at the bottom of
 * the stack.
 */
#include "portals/RequestTypesNavigationController.h"

#include "platform/ui/Application.h"
#include "platform/ui/ScreenRegistry.h"
#include "portals/RequestList.h"

namespace {
RequestList *newRequestList()
{
    if (platform::Application *app = platform::Application::instance())
        if (app->screens().containsScreen(QStringLiteral("requestList")))
            if (auto *list = app->screens().instantiateAs<RequestList>(QStringLiteral("requestList")))
                return list;
    return new RequestList;
}
} // namespace

RequestTypesNavigationController::RequestTypesNavigationController(QObject *parent)
    : platform::NavigationController(newRequestList(), parent)
{
}

RequestList *RequestTypesNavigationController::requestList() const
{
    const QList<platform::ViewController *> stack = viewControllers();
    // Null when the stack is empty or its first controller is not a RequestList.
    return stack.isEmpty() ? nullptr : qobject_cast<RequestList *>(stack.first());
}
