#pragma once

#include <QHash>
#include <QList>
#include <QPointer>

#include "platform/ui/ViewController.h"

namespace platform {

class EdgeSwipe;
class NavigationBar;
class ViewHost;

// A stack of screens under a navigation bar. The top screen is on screen; the bar shows
// its navigation item and a back button that pops it. Escape that nothing inside took and
// the drag from the left edge take a pushed screen back the same way, whatever the screen;
// the root screen answers them itself. Whenever the top screen changes the keyboard focus
// goes into the new top (to what had it there before), so the keys reach it at once.
// Pushing a screen that is already in the stack is refused with a warning.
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
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Back, Escape and the edge drag: the top screen goes as the bar's back button takes it,
    // when the bar offers one. False when there is nothing to go back from.
    bool canGoBack() const;
    bool goBack();
    // Focus moves into the new top only when it was with this stack (or nowhere): a column
    // beside it keeps what the user is typing in.
    bool holdsFocus() const;
    void focusTop(ViewController *top);
    // Replaces the stack; outgoing top leaves, incoming top arrives, moving as a push
    // (forward) or a pop.
    void replaceStack(const QList<ViewController *> &next, bool animated, bool forward);
    void updateBar();

    QList<QPointer<ViewController>> stack_;
    NavigationBar *bar_ = nullptr;
    QWidget *content_ = nullptr;
    ViewHost *host_ = nullptr;
    bool barHidden_ = false;
    EdgeSwipe *edgeSwipe_ = nullptr;
    // Where the focus was in each screen when another covered it.
    QHash<ViewController *, QPointer<QWidget>> coveredFocus_;
};

} // namespace platform
