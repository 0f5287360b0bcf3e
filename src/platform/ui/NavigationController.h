#pragma once

#include <QList>
#include <QPointer>

#include "platform/ui/ViewController.h"

namespace platform {

class NavigationBar;
class ViewHost;

// A stack of screens under a navigation bar. The top screen is on screen; the bar shows
// its navigation item and a back button that pops it. Pushing a screen that is already in
// the stack is refused with a warning.
class NavigationController : public ViewController {
    Q_OBJECT
public:
    explicit NavigationController(QObject *parent = nullptr);
    explicit NavigationController(ViewController *root, QObject *parent = nullptr);

    QList<ViewController *> viewControllers() const;
    void setViewControllers(const QList<ViewController *> &controllers, bool animated = false);
    ViewController *topViewController() const;
    // The top screen, or what is presented over this stack.
    ViewController *visibleViewController() const;

    void pushViewController(ViewController *vc, bool animated);
    // Returns the screen popped, nullptr when only the root is left.
    ViewController *popViewController(bool animated);
    QList<ViewController *> popToRootViewController(bool animated);
    QList<ViewController *> popToViewController(ViewController *vc, bool animated);

    NavigationBar *navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);

signals:
    void didShowViewController(platform::ViewController *vc);

protected:
    QWidget *loadView() override;
    QList<ViewController *> visibleChildViewControllers() const override;

private:
    // Replaces the stack; outgoing top leaves, incoming top arrives, moving as a push
    // (forward) or a pop.
    void replaceStack(const QList<ViewController *> &next, bool animated, bool forward);
    void updateBar();

    QList<QPointer<ViewController>> stack_;
    NavigationBar *bar_ = nullptr;
    QWidget *content_ = nullptr;
    ViewHost *host_ = nullptr;
    bool barHidden_ = false;
};

} // namespace platform
