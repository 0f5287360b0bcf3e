#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

#include "platform/ui/VisualEffectView.h"

namespace platform {

class NavigationController;
class NavigationItem;
class SplitViewController;
class TabBarController;
class TabBarItem;
class Window;

// One screen: owns its root widget, created on first use of view(), and receives the
// moments of its life in this order:
//   viewDidLoad (once, on first view()),
//   viewWillAppear -> viewDidAppear ... viewWillDisappear -> viewDidDisappear (each time).
// When one screen replaces another (push, pop, tab switch, a full-screen presentation and
// its dismissal) the calls interleave as: outgoing viewWillDisappear, incoming
// viewWillAppear, then (after the transition) outgoing viewDidDisappear, incoming
// viewDidAppear. A screen shown over another without hiding it (over full screen, over the
// current context, slide-in, alerts) leaves the one beneath appeared.
//
// Ownership: a container or presenter takes a screen that has no QObject parent as its
// child and drops it (deleteLater, on the next turn) once it is popped, dismissed or replaced
// and nobody has taken it in the meantime. A screen that has a QObject parent stays with it.
class ViewController : public QObject {
    Q_OBJECT
public:
    enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };
    Q_ENUM(AppearanceState)

    enum class ModalPresentationStyle {
        FullScreen,          // covers the window; the screens beneath disappear
        OverFullScreen,      // covers the window; the screens beneath stay appeared
        OverCurrentContext,  // covers the nearest screen that defines a presentation context
        SlideIn,             // slides in from the side over a dimmed backdrop, full size
        Automatic,           // the platform's default: as OverFullScreen
    };
    Q_ENUM(ModalPresentationStyle)

    explicit ViewController(QObject *parent = nullptr);
    ~ViewController() override;

    // The root widget; loads it (loadView, then viewDidLoad) on first use.
    QWidget *view();
    bool isViewLoaded() const { return !view_.isNull(); }
    void loadViewIfNeeded() { view(); }

    // Sets the navigation item's title and, while it has none, the tab item's title.
    QString title() const { return title_; }
    void setTitle(const QString &title);
    NavigationItem *navigationItem();
    TabBarItem *tabBarItem();

    // Containment.
    ViewController *parentViewController() const { return parent_; }
    QList<ViewController *> childViewControllers() const;
    void addChildViewController(ViewController *child);
    void removeFromParentViewController();
    NavigationController *navigationController() const;
    TabBarController *tabBarController() const;
    SplitViewController *splitViewController() const;
    Window *window() const;

    // Modal presentation. present() uses presented->modalPresentationStyle().
    ModalPresentationStyle modalPresentationStyle() const { return modalStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle style) { modalStyle_ = style; }
    // False when the presentation is refused (the screen is on screen already, this one is in
    // no window or already presents); a refused screen without a QObject parent is deleted
    // later, as it would have been once dismissed.
    bool present(ViewController *presented, bool animated, std::function<void()> completion = {});
    bool present(ViewController *presented, ModalPresentationStyle style, bool animated,
                 std::function<void()> completion = {});
    // Dismisses what this screen (or its container) presents; when it presents nothing,
    // dismisses the presentation this screen is part of. completion runs in both cases,
    // and also when there is nothing to dismiss.
    void dismiss(bool animated, std::function<void()> completion = {});
    ViewController *presentedViewController() const;
    ViewController *presentingViewController() const;
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }
    bool isMovingToParentViewController() const { return movingToParent_; }
    bool isMovingFromParentViewController() const { return movingFromParent_; }
    bool definesPresentationContext() const { return definesContext_; }
    void setDefinesPresentationContext(bool defines) { definesContext_ = defines; }

    // Presents this screen from the key window's root screen on the next turn of the event
    // loop; unless keepBlur, every VisualEffectView in this screen's view takes blurStyle
    // first, at once.
    void show(bool animated, bool vibrate, VisualEffectView::BlurStyle blurStyle, bool keepBlur,
              std::function<void()> completion = {});
    // The key window's root screen presents vc, whatever is on screen. Without a key window
    // or root nothing is presented and completion is not called; vibrate plays either way.
    // Says whether vc was handed to a root to present.
    static bool presentOnRootViewController(ViewController *vc, bool animated,
                                            std::function<void()> completion, bool vibrate);
    // view first, then each child's subtree in child order.
    static void collectVisualEffectViews(QWidget *in, QList<VisualEffectView *> &into);

    // Appearance as containers drive it; screens override the view* hooks instead.
    AppearanceState appearanceState() const { return state_; }
    bool isAppeared() const { return state_ == AppearanceState::Appeared; }
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    static void beginAppearance(const QList<ViewController *> &outgoing,
                                const QList<ViewController *> &incoming, bool animated);
    static void endAppearance(const QList<QPointer<ViewController>> &outgoing,
                              const QList<QPointer<ViewController>> &incoming);

    // Containers mark a screen while it is pushed or popped.
    void setMovingToParent(bool moving) { movingToParent_ = moving; }
    void setMovingFromParent(bool moving) { movingFromParent_ = moving; }

    // The screen presented over this one's context (OverCurrentContext), or the layer of
    // the window, as the presentation machinery records it.
    ModalPresentationStyle activePresentationStyle() const { return activeStyle_; }

signals:
    void viewLoaded();
    void appearanceStateChanged(platform::ViewController::AppearanceState state);

protected:
    // The root widget; the default is an empty QWidget.
    virtual QWidget *loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { Q_UNUSED(animated) }
    virtual void viewDidAppear(bool animated) { Q_UNUSED(animated) }
    virtual void viewWillDisappear(bool animated) { Q_UNUSED(animated) }
    virtual void viewDidDisappear(bool animated) { Q_UNUSED(animated) }
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual void willMoveToParentViewController(ViewController *parent) { Q_UNUSED(parent) }
    virtual void didMoveToParentViewController(ViewController *parent) { Q_UNUSED(parent) }
    // The children on screen while this container is; containers override.
    virtual QList<ViewController *> visibleChildViewControllers() const { return {}; }
    // Whether presenting and dismissing this screen moves it in; alerts just appear.
    virtual bool animatesPresentation() const { return true; }

    bool eventFilter(QObject *watched, QEvent *event) override;

    // Containers: take child under this one's care (QObject parent when it has none).
    void adopt(ViewController *child);
    // Containers: let go of a child; it is deleted on the next turn unless taken again.
    static void release(ViewController *vc);

private:
    friend class Window;
    QList<ViewController *> appearanceChildren() const;
    ViewController *topAncestor();
    void setAppearanceState(AppearanceState state);
    void dismissPresented(bool animated, std::function<void()> completion);

    QString title_;
    QPointer<QWidget> view_;
    bool loadingView_ = false;
    NavigationItem *navigationItem_ = nullptr;
    TabBarItem *tabBarItem_ = nullptr;

    QPointer<ViewController> parent_;
    QList<QPointer<ViewController>> children_;
    bool adopted_ = false;

    ModalPresentationStyle modalStyle_ = ModalPresentationStyle::FullScreen;
    ModalPresentationStyle activeStyle_ = ModalPresentationStyle::FullScreen;
    QPointer<ViewController> presented_;
    QPointer<ViewController> presenting_;
    QPointer<QWidget> backdrop_;
    // What had the keyboard focus when this screen was presented: it has it again once the
    // screen goes, unless the user has put it elsewhere.
    QPointer<QWidget> focusBeforePresented_;
    bool definesContext_ = false;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
    bool movingToParent_ = false;
    bool movingFromParent_ = false;

    AppearanceState state_ = AppearanceState::Disappeared;
    bool lastAnimated_ = false;
};

} // namespace platform
