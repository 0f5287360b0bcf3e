/*
 * Keeps a stack of screens and shows the last one under a navigation bar. Pushes, pops and
 * setViewControllers() each work out the next list and pass it to replaceStack(), which adopts new
 * screens, moves the focus, updates the bar and starts the slide; a closing step then hides,
 * detaches and releases what left. The stack can change before the view is loaded: loadView() then
 * shows whatever is on top. The back button, the edge swipe and Escape share goBack().
 */
#include "platform/ui/NavigationController.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "platform/ui/Animations.h"
#include "platform/ui/EdgeSwipe.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScreensLog.h"
#include "platform/ui/Transition.h"
#include "platform/ui/ViewHost.h"

namespace platform {

NavigationController::NavigationController(QObject *parent) : ViewController(parent) {}

NavigationController::NavigationController(ViewController *root, QObject *parent) : ViewController(parent)
{
    if (root)
        setViewControllers({root});
}

QWidget *NavigationController::loadView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("navigationControllerView"));
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    bar_ = new NavigationBar(view);
    // The bar may have been hidden before it existed; barHidden_ carries that over.
    bar_->setVisible(!barHidden_);
    connect(bar_, &NavigationBar::backRequested, this, [this] { goBack(); });
    content_ = new QWidget(view);
    content_->setObjectName(QStringLiteral("navigationContent"));
    edgeSwipe_ = new EdgeSwipe(content_, this);
    connect(edgeSwipe_, &EdgeSwipe::swiped, this, [this] { goBack(); });
    layout->addWidget(bar_);
    layout->addWidget(content_, 1);
    host_ = new ViewHost(content_);
    // Only the top screen's view is asked for here; the ones beneath wait until they come to the
    // top.
    for (const auto &vc : stack_)
        if (vc && vc == topViewController()) {
            host_->add(vc->view());
            vc->view()->show();
            // Focusing the stack (as a presentation does) focuses its top screen.
            view->setFocusProxy(vc->view());
        }
    updateBar();
    return view;
}

NavigationBar *NavigationController::navigationBar()
{
    // loadView() creates bar_, so the view is asked for first.
    view();
    return bar_;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated)
{
    Q_UNUSED(animated)
    barHidden_ = hidden;
    if (bar_)
        bar_->setVisible(!hidden);
}

// Entries that have become null are left out, so positions in this list can differ from those in
// stack_.
QList<ViewController *> NavigationController::viewControllers() const
{
    QList<ViewController *> out;
    for (const auto &vc : stack_)
        if (vc)
            out.append(vc);
    return out;
}

ViewController *NavigationController::topViewController() const
{
    const auto all = viewControllers();
    return all.isEmpty() ? nullptr : all.last();
}

ViewController *NavigationController::visibleViewController() const
{
    if (ViewController *p = presentedViewController())
        return p;
    return topViewController();
}

QList<ViewController *> NavigationController::visibleChildViewControllers() const
{
    if (ViewController *top = topViewController())
        return {top};
    return {};
}

// A screen can stand in one place only, so one already in this stack, held by another parent or
// presented is refused and the stack stays as it was.
void NavigationController::pushViewController(ViewController *vc, bool animated)
{
    if (!vc)
        return;
    if (viewControllers().contains(vc)) {
        qCWarning(lcPlatformScreens) << "push: the screen" << vc << "is already in the stack; ignored";
        return;
    }
    if (vc->parentViewController() || vc->presentingViewController()) {
        qCWarning(lcPlatformScreens) << "push: the screen" << vc << "is shown elsewhere; ignored";
        return;
    }
    auto next = viewControllers();
    next.append(vc);
    replaceStack(next, animated, true);
}

// These are the conditions under which NavigationBar shows its back button, so a swipe or Escape
// does not leave a screen that offers no such button.
bool NavigationController::canGoBack() const
{
    const auto all = viewControllers();
    if (all.size() <= 1)
        return false;
    // A screen that shows its own left items in the back button's place leaves its own way.
    const NavigationItem *item = all.last()->navigationItem();
    return !item->hidesBackButton() && (item->leftBarButtonItems().isEmpty() || item->leftItemsSupplementBackButton());
}

bool NavigationController::goBack()
{
    if (!canGoBack())
        return false;
    popViewController(true);
    return true;
}

bool NavigationController::eventFilter(QObject *watched, QEvent *event)
{
    // Before the base's own Escape: a pushed screen goes back, not the sheet that holds it.
    if (isViewLoaded() && watched == view() && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && goBack())
        return true;
    return ViewController::eventFilter(watched, event);
}

// Tells whether a change of screen may move the focus. With no focus widget it may; a focus
// outside the content and the bar is left alone.
bool NavigationController::holdsFocus() const
{
    const QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return true;
    for (const QWidget *w = focus; w; w = w->parentWidget())
        if (w == content_ || w == bar_)
            return true;
    return false;
}

void NavigationController::focusTop(ViewController *top)
{
    // take() also drops the entry, so a remembered widget serves one return. It must still be
    // shown, enabled and inside the view, otherwise the view itself gets the focus.
    QPointer<QWidget> kept = coveredFocus_.take(top);
    QWidget *view = top->view();
    if (kept && kept->isVisibleTo(view) && kept->isEnabled() && view->isAncestorOf(kept))
        kept->setFocus(Qt::OtherFocusReason);
    else
        view->setFocus(Qt::OtherFocusReason);
}

ViewController *NavigationController::popViewController(bool animated)
{
    auto next = viewControllers();
    if (next.size() <= 1)
        return nullptr;
    ViewController *popped = next.takeLast();
    replaceStack(next, animated, false);
    return popped;
}

QList<ViewController *> NavigationController::popToRootViewController(bool animated)
{
    auto all = viewControllers();
    if (all.size() <= 1)
        return {};
    replaceStack({all.first()}, animated, false);
    return all.mid(1);
}

// With A, B, C, D and a call for B, i is 1: A and B stay, and C and D are returned. The top itself
// or a screen not in the stack changes nothing.
QList<ViewController *> NavigationController::popToViewController(ViewController *vc, bool animated)
{
    auto all = viewControllers();
    const qsizetype i = all.indexOf(vc);
    if (i < 0 || i == all.size() - 1)
        return {};
    replaceStack(all.mid(0, i + 1), animated, false);
    return all.mid(i + 1);
}

void NavigationController::setViewControllers(const QList<ViewController *> &controllers, bool animated)
{
    QList<ViewController *> next;
    for (ViewController *vc : controllers)
        if (vc && !next.contains(vc))
            next.append(vc);
    // A new top that was already in the stack is being returned to, so it slides like a pop; any
    // other slides in like a push.
    const bool forward = next.isEmpty() || !viewControllers().contains(next.last());
    replaceStack(next, animated, forward);
}

void NavigationController::replaceStack(const QList<ViewController *> &next, bool animated, bool forward)
{
    // The closing step of an earlier change works on lists captured back then, so a slide still
    // running is ended before the stack changes.
    if (content_)
        Transition::finishRunning(content_);
    const QList<ViewController *> previous = viewControllers();
    ViewController *oldTop = previous.isEmpty() ? nullptr : previous.last();
    ViewController *newTop = next.isEmpty() ? nullptr : next.last();

    QList<ViewController *> removed;
    for (ViewController *vc : previous)
        if (!next.contains(vc))
            removed.append(vc);
    // Set before the appearance calls and cleared after them in the closing step, so a screen can
    // tell in between that it is entering or leaving the stack.
    for (ViewController *vc : removed)
        vc->setMovingFromParent(true);
    for (ViewController *vc : next)
        if (!previous.contains(vc)) {
            adopt(vc);
            vc->setMovingToParent(true);
        }
    stack_.clear();
    for (ViewController *vc : next)
        stack_.append(vc);

    const bool changedTop = oldTop != newTop;
    QList<ViewController *> outgoing, incoming;
    const auto state = appearanceState();
    // While the stack itself is not on screen both lists stay empty, and a change of top names no
    // screen to appear or disappear.
    const bool live = state == AppearanceState::Appeared || state == AppearanceState::Appearing;
    if (changedTop && live) {
        if (oldTop)
            outgoing.append(oldTop);
        if (newTop)
            incoming.append(newTop);
    }
    if (isViewLoaded() && newTop && changedTop) {
        // Read before any view is added or shown, since that can move the focus. Only a top that
        // stays in the stack has its focus widget remembered for focusTop().
        const bool focused = holdsFocus();
        if (oldTop && oldTop->isViewLoaded() && !removed.contains(oldTop)) {
            QWidget *focus = QApplication::focusWidget();
            if (focus && oldTop->view()->isAncestorOf(focus))
                coveredFocus_.insert(oldTop, focus);
        }
        host_->add(newTop->view());
        newTop->view()->show();
        if (!forward && oldTop && oldTop->view())
            oldTop->view()->raise();   // a pop slides the old top away above the new one
        view()->setFocusProxy(newTop->view());
        if (focused)
            focusTop(newTop);
    }
    for (ViewController *vc : removed)
        coveredFocus_.remove(vc);
    updateBar();
    beginAppearance(outgoing, incoming, animated);

    // For a width of 300 a push brings the new view from 300 to 0 and shifts the old one from 0 to
    // -100; a pop runs the same paths backwards.
    QList<Transition::Move> moves;
    const int w = content_ ? content_->width() : 0;
    if (isViewLoaded() && changedTop && newTop && oldTop && oldTop->view()) {
        if (forward) {
            moves.append({newTop->view(), QPoint(w, 0), QPoint(0, 0)});
            moves.append({oldTop->view(), QPoint(0, 0), QPoint(-w / 3, 0)});
        } else {
            moves.append({oldTop->view(), QPoint(0, 0), QPoint(w, 0)});
            moves.append({newTop->view(), QPoint(-w / 3, 0), QPoint(0, 0)});
        }
    }
    // Screens or the controller itself may be destroyed while the slide runs, so the closing step
    // holds guarded pointers and checks them.
    QPointer<NavigationController> self(this);
    QPointer<ViewController> shown(newTop);
    QList<QPointer<ViewController>> gone, out, in;
    for (ViewController *vc : removed)
        gone.append(vc);
    for (ViewController *vc : outgoing)
        out.append(vc);
    for (ViewController *vc : incoming)
        in.append(vc);
    QList<QPointer<ViewController>> covered;
    if (oldTop && changedTop && !removed.contains(oldTop))
        covered.append(oldTop);
    QList<QPointer<ViewController>> keep;
    for (ViewController *vc : next)
        keep.append(vc);
    auto finish = [self, shown, gone, out, in, covered, keep] {
        if (!self)
            return;
        // A covered top stays in the stack; the slide has moved it aside, so it is fitted again
        // once hidden.
        for (const auto &vc : covered)
            if (vc && vc->view()) {
                vc->view()->hide();
                if (self->host_)
                    self->host_->fit(vc->view());
            }
        for (const auto &vc : gone) {
            if (!vc)
                continue;
            if (vc->isViewLoaded()) {
                // Hidden before it loses its parent, as a widget without one is a window of its
                // own.
                vc->view()->hide();
                if (self->host_)
                    self->host_->remove(vc->view());
                vc->view()->setParent(nullptr);
            }
        }
        if (shown && shown->isViewLoaded() && self->host_)
            self->host_->fit(shown->view());
        // Screens beneath the top never show through.
        for (const auto &vc : keep)
            if (vc && vc != shown && vc->isViewLoaded())
                vc->view()->hide();
        // Comes before the flags are cleared and the screens released, so those leaving still have
        // their parent and their moving state during these calls.
        endAppearance(out, in);
        for (const auto &vc : gone)
            if (vc) {
                vc->setMovingFromParent(false);
                vc->removeFromParentViewController();
                release(vc);
            }
        for (const auto &vc : keep)
            if (vc)
                vc->setMovingToParent(false);
        if (shown)
            emit self->didShowViewController(shown);
    };
    // Nothing slides for a first screen, an emptied stack or an unchanged top, so no time is spent
    // on them.
    const int duration = moves.isEmpty() ? 0 : Animations::duration(animated);
    // Before the view is loaded there is no content to slide, and the closing step runs at once.
    if (content_)
        Transition::run(content_, moves, duration, std::move(finish));
    else
        finish();
}

void NavigationController::updateBar()
{
    // A root has nothing to go back to: a drag on it is the widgets' own.
    if (edgeSwipe_)
        edgeSwipe_->setEnabled(viewControllers().size() > 1);
    // Without a loaded view there is no bar yet; loadView() calls this again once it has made one.
    if (!bar_)
        return;
    const auto all = viewControllers();
    NavigationItem *top = all.isEmpty() ? nullptr : all.last()->navigationItem();
    NavigationItem *previous = all.size() > 1 ? all[all.size() - 2]->navigationItem() : nullptr;
    bar_->setItems(top, previous);
}

} // namespace platform
