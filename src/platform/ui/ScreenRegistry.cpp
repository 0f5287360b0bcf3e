/*
 * Keeps tables of factory functions by identifier and calls them to build screens and views on
 * demand. Screens and views have separate tables, so one identifier may stand in both. Nothing
 * that is built is remembered here, and a lookup that fails is logged and answered with nullptr,
 * which callers have to check for.
 */
#include "platform/ui/ScreenRegistry.h"

#include <algorithm>

namespace platform {

void ScreenRegistry::registerScreen(const QString &identifier, ScreenFactory factory)
{
    if (screens_.contains(identifier))
        qCInfo(lcPlatformScreens) << "screen" << identifier << "registered again; the new factory wins";
    screens_.insert(identifier, std::move(factory));
}

void ScreenRegistry::registerView(const QString &identifier, ViewFactory factory)
{
    views_.insert(identifier, std::move(factory));
}

QStringList ScreenRegistry::screenIdentifiers() const
{
    // QHash gives its keys in no fixed order, so they are sorted to make the list the same each
    // time.
    QStringList out = screens_.keys();
    std::sort(out.begin(), out.end());
    return out;
}

ViewController *ScreenRegistry::instantiate(const QString &identifier) const
{
    const auto it = screens_.constFind(identifier);
    // Calling an empty std::function would throw, so one is treated like an identifier that was
    // never registered.
    if (it == screens_.cend() || !*it) {
        qCWarning(lcPlatformScreens) << "no screen is registered as" << identifier;
        return nullptr;
    }
    ViewController *vc = (*it)();
    if (!vc)
        qCWarning(lcPlatformScreens) << "the factory of" << identifier << "made no screen";
    else if (vc->objectName().isEmpty())
        vc->setObjectName(identifier);
    return vc;
}

QWidget *ScreenRegistry::instantiateView(const QString &identifier) const
{
    const auto it = views_.constFind(identifier);
    if (it == views_.cend() || !*it) {
        qCWarning(lcPlatformScreens) << "no view is registered as" << identifier;
        return nullptr;
    }
    QWidget *view = (*it)();
    // A name the factory chose itself is kept; the identifier only fills an empty one.
    if (view && view->objectName().isEmpty())
        view->setObjectName(identifier);
    return view;
}

ViewController *ScreenRegistry::instantiateInitial() const
{
    if (initial_.isEmpty()) {
        qCWarning(lcPlatformScreens) << "no initial screen is set";
        return nullptr;
    }
    return instantiate(initial_);
}

} // namespace platform
