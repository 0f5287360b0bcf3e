#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

#include "platform/ui/ScreensLog.h"
#include "platform/ui/ViewController.h"

namespace platform {

// The app's named screens and views: each identifier has a factory that builds a fresh
// instance. An unknown identifier (or a screen of another class than asked for) gives
// nullptr and a warning, never a crash.
class ScreenRegistry {
public:
    using ScreenFactory = std::function<ViewController *()>;
    using ViewFactory = std::function<QWidget *()>;

    void registerScreen(const QString &identifier, ScreenFactory factory);
    void registerView(const QString &identifier, ViewFactory factory);
    bool containsScreen(const QString &identifier) const { return screens_.contains(identifier); }
    bool containsView(const QString &identifier) const { return views_.contains(identifier); }
    QStringList screenIdentifiers() const;

    // A new screen without a parent: the caller (or the container it goes into) owns it.
    ViewController *instantiate(const QString &identifier) const;
    template <typename T>
    T *instantiateAs(const QString &identifier) const
    {
        ViewController *vc = instantiate(identifier);
        if (!vc)
            return nullptr;
        if (auto *t = qobject_cast<T *>(vc))
            return t;
        qCWarning(lcPlatformScreens) << "screen" << identifier << "is a" << vc->metaObject()->className()
                                     << ", not a" << T::staticMetaObject.className();
        delete vc;
        return nullptr;
    }
    QWidget *instantiateView(const QString &identifier) const;

    // The screen the app starts with.
    QString initialIdentifier() const { return initial_; }
    void setInitialIdentifier(const QString &identifier) { initial_ = identifier; }
    ViewController *instantiateInitial() const;

private:
    QHash<QString, ScreenFactory> screens_;
    QHash<QString, ViewFactory> views_;
    QString initial_;
};

} // namespace platform
