/*
 * Creates the container with a new ssoLogin as its root and finds that screen again at the bottom
 * of the stack.
 */
#include "session/ssoLoginNavigation.h"

#include "session/ssoLogin.h"

ssoLoginNavigation::ssoLoginNavigation(QObject *parent) : platform::NavigationController(new ssoLogin, parent) {}

ssoLogin *ssoLoginNavigation::loginScreen() const
{
    // Gives null for an empty stack or a first screen of another type.
    const QList<platform::ViewController *> stack = viewControllers();
    return stack.isEmpty() ? nullptr : qobject_cast<ssoLogin *>(stack.first());
}
