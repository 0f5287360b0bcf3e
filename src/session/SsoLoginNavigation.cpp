#include "session/SsoLoginNavigation.h"

#include "session/SsoLogin.h"

SsoLoginNavigation::SsoLoginNavigation(QObject *parent) : platform::NavigationController(new SsoLogin, parent) {}

SsoLogin *SsoLoginNavigation::loginScreen() const
{
    const QList<platform::ViewController *> stack = viewControllers();
    return stack.isEmpty() ? nullptr : qobject_cast<SsoLogin *>(stack.first());
}
