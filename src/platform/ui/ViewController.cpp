#include "platform/ui/ViewController.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QTimer>

#include "platform/ui/Accessibility.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScreensLog.h"
#include "platform/ui/SplitViewController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/Transition.h"
#include "platform/ui/ViewHost.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

bool isLive(ViewController::AppearanceState s)
{
    return s == ViewController::AppearanceState::Appeared || s == ViewController::AppearanceState::Appearing;
}

// The host that keeps presented views filling widget, made on first use.
ViewHost *hostFor(QWidget *widget)
{
    if (auto *h = widget->findChild<ViewHost *>(QString(), Qt::FindDirectChildrenOnly))
        return h;
    return new ViewHost(widget);
}

// The dimmed layer under a slide-in screen; a tap on it dismisses the screen.
class Backdrop : public QWidget {
public:
    Backdrop(QWidget *parent, std::function<void()> onTap) : QWidget(parent), onTap_(std::move(onTap))
    {
        setObjectName(QStringLiteral("presentationBackdrop"));
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 128);"));
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (rect().contains(event->position().toPoint()) && onTap_)
            onTap_();
    }

private:
    std::function<void()> onTap_;
};

// A screen reader reads a screen's lists and pages by the title its bar shows.
void nameScreen(QWidget *view, const NavigationItem *item, const QString &title)
{
    if (view)
        Accessibility::setScreenTitle(view, item && !item->title().isEmpty() ? item->title() : title);
}

} // namespace

ViewController::ViewController(QObject *parent) : QObject(parent) {}

ViewController::~ViewController()
{
    if (view_)
        delete view_.data();
}

QWidget *ViewController::loadView() { return new QWidget; }

QWidget *ViewController::view()
{
    if (view_ || loadingView_)
        return view_;
    loadingView_ = true;
    QWidget *v = loadView();
    if (!v)
        v = new QWidget;
    view_ = v;
    nameScreen(v, navigationItem_, title_);
    v->installEventFilter(this);
    loadingView_ = false;
    viewDidLoad();
    emit viewLoaded();
    return view_;
}

bool ViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        viewWillLayoutSubviews();
        viewDidLayoutSubviews();
    }
    // Escape that nothing inside took closes a sheet or pop-up presented over the screens
    // (not a full-screen road, and not an alert, which answers Escape with its cancel).
    if (watched == view_ && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && presenting_ && !beingDismissed_
        && activeStyle_ != ModalPresentationStyle::FullScreen && !inherits("platform::AlertController")) {
        dismiss(true);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void ViewController::setTitle(const QString &title)
{
    title_ = title;
    navigationItem()->setTitle(title);
    nameScreen(view_, navigationItem_, title_);
    if (tabBarItem()->title().isEmpty())
        tabBarItem()->setTitle(title);
}

NavigationItem *ViewController::navigationItem()
{
    if (!navigationItem_) {
        navigationItem_ = new NavigationItem(this);
        connect(navigationItem_, &NavigationItem::changed, this,
                [this] { nameScreen(view_, navigationItem_, title_); });
    }
    return navigationItem_;
}

TabBarItem *ViewController::tabBarItem()
{
    if (!tabBarItem_)
        tabBarItem_ = new TabBarItem(this);
    return tabBarItem_;
}

QList<ViewController *> ViewController::childViewControllers() const
{
    QList<ViewController *> out;
    for (const auto &c : children_)
        if (c)
            out.append(c);
    return out;
}

void ViewController::adopt(ViewController *child)
{
    if (!child || child == this)
        return;
    if (child->parent_ == this)
        return;
    if (child->parent_)
        child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    child->parent_ = this;
    children_.append(child);
    if (!child->parent()) {
        child->setParent(this);
        child->adopted_ = true;
    }
}

void ViewController::addChildViewController(ViewController *child)
{
    adopt(child);
    // The caller places the child's view and then tells it it has moved, as on the platform
    // this layer stands in for; containers of this layer do both themselves.
}

void ViewController::removeFromParentViewController()
{
    if (!parent_)
        return;
    ViewController *p = parent_;
    p->children_.removeIf([this](const QPointer<ViewController> &c) { return !c || c == this; });
    parent_ = nullptr;
    didMoveToParentViewController(nullptr);
    Q_UNUSED(p)
}

void ViewController::release(ViewController *vc)
{
    if (!vc || !vc->adopted_)
        return;
    vc->adopted_ = false;
    vc->setParent(nullptr);
    QPointer<ViewController> p(vc);
    QMetaObject::invokeMethod(qApp, [p] {
        if (p && !p->parent() && !p->parent_ && !p->presenting_)
            delete p.data();
    }, Qt::QueuedConnection);
}

ViewController *ViewController::topAncestor()
{
    ViewController *c = this;
    while (c->parent_)
        c = c->parent_;
    return c;
}

template <typename T>
static T *findAncestor(const ViewController *from)
{
    for (ViewController *c = from->parentViewController(); c; c = c->parentViewController())
        if (auto *t = qobject_cast<T *>(c))
            return t;
    return nullptr;
}

NavigationController *ViewController::navigationController() const { return findAncestor<NavigationController>(this); }
TabBarController *ViewController::tabBarController() const { return findAncestor<TabBarController>(this); }
SplitViewController *ViewController::splitViewController() const { return findAncestor<SplitViewController>(this); }

Window *ViewController::window() const
{
    if (!view_)
        return nullptr;
    return qobject_cast<Window *>(view_->window());
}

// ---- appearance -------------------------------------------------------------------------

void ViewController::setAppearanceState(AppearanceState state)
{
    state_ = state;
    emit appearanceStateChanged(state);
}

QList<ViewController *> ViewController::appearanceChildren() const
{
    QList<ViewController *> out = visibleChildViewControllers();
    if (presented_ && presented_->activeStyle_ == ModalPresentationStyle::OverCurrentContext
        && !presented_->beingDismissed_)
        out.append(presented_);
    return out;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    if (appearing) {
        if (isLive(state_))
            return;
        view();
        lastAnimated_ = animated;
        setAppearanceState(AppearanceState::Appearing);
        viewWillAppear(animated);
    } else {
        if (!isLive(state_))
            return;
        lastAnimated_ = animated;
        setAppearanceState(AppearanceState::Disappearing);
        viewWillDisappear(animated);
    }
    const auto children = appearanceChildren();
    for (ViewController *c : children)
        c->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition()
{
    if (state_ == AppearanceState::Appearing) {
        setAppearanceState(AppearanceState::Appeared);
        viewDidAppear(lastAnimated_);
    } else if (state_ == AppearanceState::Disappearing) {
        setAppearanceState(AppearanceState::Disappeared);
        viewDidDisappear(lastAnimated_);
    } else {
        return;
    }
    const auto children = appearanceChildren();
    for (ViewController *c : children)
        c->endAppearanceTransition();
}

void ViewController::beginAppearance(const QList<ViewController *> &outgoing,
                                     const QList<ViewController *> &incoming, bool animated)
{
    for (ViewController *vc : outgoing)
        if (vc)
            vc->beginAppearanceTransition(false, animated);
    for (ViewController *vc : incoming)
        if (vc)
            vc->beginAppearanceTransition(true, animated);
}

void ViewController::endAppearance(const QList<QPointer<ViewController>> &outgoing,
                                   const QList<QPointer<ViewController>> &incoming)
{
    for (const auto &vc : outgoing)
        if (vc)
            vc->endAppearanceTransition();
    for (const auto &vc : incoming)
        if (vc)
            vc->endAppearanceTransition();
}

static QList<QPointer<ViewController>> guarded(const QList<ViewController *> &list)
{
    QList<QPointer<ViewController>> out;
    for (ViewController *vc : list)
        out.append(vc);
    return out;
}

// ---- presentation -----------------------------------------------------------------------

ViewController *ViewController::presentedViewController() const
{
    for (const ViewController *c = this; c; c = c->parent_)
        if (c->presented_)
            return c->presented_;
    return nullptr;
}

ViewController *ViewController::presentingViewController() const
{
    const ViewController *c = this;
    while (c->parent_)
        c = c->parent_;
    return c->presenting_;
}

bool ViewController::present(ViewController *presented, ModalPresentationStyle style, bool animated,
                             std::function<void()> completion)
{
    if (presented)
        presented->setModalPresentationStyle(style);
    return present(presented, animated, std::move(completion));
}

bool ViewController::present(ViewController *vc, bool animated, std::function<void()> completion)
{
    if (!vc || vc == this)
        return false;
    if (vc->presenting_ || vc->parent_ || vc->beingDismissed_) {
        qCWarning(lcPlatformScreens) << "present: the screen" << vc << "is already on screen; ignored";
        return false;
    }
    // A screen handed over without an owner would otherwise be lost.
    auto refuse = [vc] {
        if (!vc->parent())
            vc->deleteLater();
        return false;
    };
    Window *win = window();
    if (!win) {
        qCWarning(lcPlatformScreens) << "present: the presenting screen" << this << "is in no window; ignored";
        return refuse();
    }

    ModalPresentationStyle style = vc->modalStyle_;
    if (style == ModalPresentationStyle::Automatic)
        style = ModalPresentationStyle::OverFullScreen;
    ViewController *presenter = nullptr;
    if (style == ModalPresentationStyle::OverCurrentContext) {
        for (ViewController *c = this; c; c = c->parent_)
            if (c->definesContext_) {
                presenter = c;
                break;
            }
        if (!presenter)   // no context defined: the whole window is the context
            style = ModalPresentationStyle::OverFullScreen;
    }
    if (!presenter)
        presenter = topAncestor();
    if (presenter->presented_) {
        qCWarning(lcPlatformScreens) << "present:" << presenter << "already presents"
                                     << presenter->presented_.data() << "; " << vc << "not presented";
        return refuse();
    }

    const bool contextual = style == ModalPresentationStyle::OverCurrentContext;
    vc->presenting_ = presenter;
    vc->activeStyle_ = style;
    presenter->presented_ = vc;
    if (!vc->parent()) {
        vc->setParent(presenter);
        vc->adopted_ = true;
    }
    vc->beingPresented_ = true;

    QWidget *view = vc->view();
    ViewHost *host = contextual ? hostFor(presenter->view()) : hostFor(win);
    if (style == ModalPresentationStyle::SlideIn) {
        QPointer<ViewController> guard(vc);
        auto *backdrop = new Backdrop(host->host(), [guard] {
            if (guard && !guard->beingDismissed_)
                guard->dismiss(true);
        });
        host->add(backdrop);
        backdrop->show();
        vc->backdrop_ = backdrop;
    }
    host->add(view);
    vc->focusBeforePresented_ = QApplication::focusWidget();
    view->show();
    view->setFocus();

    QList<ViewController *> outgoing, incoming;
    if (contextual) {
        if (isLive(presenter->state_))
            incoming.append(vc);
    } else {
        win->layers_.append(vc);
        win->planAppearance(outgoing, incoming);
    }
    beginAppearance(outgoing, incoming, animated);

    const QSize size = host->host()->size();
    const QPoint start = style == ModalPresentationStyle::SlideIn ? QPoint(size.width(), 0) : QPoint(0, size.height());
    const int duration = Animations::duration(animated && vc->animatesPresentation());
    QPointer<ViewController> self(vc);
    QPointer<Window> window(win);
    auto out = guarded(outgoing), in = guarded(incoming);
    Transition::run(host->host(), {{view, start, QPoint(0, 0)}}, duration,
                    [self, window, out, in, contextual, completion = std::move(completion)] {
                        if (self)
                            self->beingPresented_ = false;
                        if (!contextual && window)
                            window->applyLayerVisibility();
                        endAppearance(out, in);
                        if (completion)
                            completion();
                    });
    return true;
}

void ViewController::dismiss(bool animated, std::function<void()> completion)
{
    for (ViewController *c = this; c; c = c->parent_)
        if (c->presented_) {
            c->dismissPresented(animated, std::move(completion));
            return;
        }
    ViewController *top = topAncestor();
    if (top->presenting_) {
        top->presenting_->dismissPresented(animated, std::move(completion));
        return;
    }
    if (completion)
        completion();
}

void ViewController::dismissPresented(bool animated, std::function<void()> completion)
{
    ViewController *vc = presented_;
    if (!vc || vc->beingDismissed_) {
        if (completion)
            completion();
        return;
    }
    // Everything presented over vc goes with it.
    QList<ViewController *> chain;
    for (ViewController *c = vc; c; c = c->presented_)
        chain.append(c);
    Window *win = window();
    const bool contextual = vc->activeStyle_ == ModalPresentationStyle::OverCurrentContext;

    QList<ViewController *> outgoing, incoming;
    for (ViewController *c : chain) {
        c->beingDismissed_ = true;
        if (isLive(c->state_))
            outgoing.append(c);
    }
    presented_ = nullptr;
    if (win) {
        win->layers_.removeIf([&chain](const QPointer<ViewController> &p) { return !p || chain.contains(p.data()); });
        QList<ViewController *> ignored;
        win->planAppearance(ignored, incoming);
        if (contextual)
            incoming.clear();
    }
    beginAppearance(outgoing, incoming, animated);

    QWidget *view = vc->view_;
    ViewHost *host = view ? ViewHost::of(view) : nullptr;
    QList<Transition::Move> moves;
    QWidget *hostWidget = host ? host->host() : nullptr;
    if (view && hostWidget) {
        const QSize size = hostWidget->size();
        const QPoint end = vc->activeStyle_ == ModalPresentationStyle::SlideIn ? QPoint(size.width(), 0)
                                                                                : QPoint(0, size.height());
        moves.append({view, view->pos(), end});
    }
    const int duration = Animations::duration(animated && vc->animatesPresentation());
    QList<QPointer<ViewController>> gone = guarded(chain);
    QPointer<Window> window(win);
    auto out = guarded(outgoing), in = guarded(incoming);
    QPointer<QWidget> focusBack = vc->focusBeforePresented_;
    auto finish = [gone, window, out, in, focusBack, completion = std::move(completion)] {
        QWidget *focus = QApplication::focusWidget();
        bool focusGoes = !focus;
        for (const auto &c : gone)
            if (c && c->view_ && focus && (focus == c->view_ || c->view_->isAncestorOf(focus)))
                focusGoes = true;
        for (const auto &c : gone) {
            if (!c)
                continue;
            if (c->view_) {
                c->view_->hide();
                if (ViewHost *h = ViewHost::of(c->view_))
                    h->remove(c->view_);
                c->view_->setParent(nullptr);
            }
            if (c->backdrop_)
                c->backdrop_->deleteLater();
            c->presenting_ = nullptr;
            c->presented_ = nullptr;
            c->beingDismissed_ = false;
        }
        if (window)
            window->applyLayerVisibility();
        if (focusGoes && focusBack && focusBack->isVisible() && focusBack->isEnabled())
            focusBack->setFocus(Qt::OtherFocusReason);
        endAppearance(out, in);
        for (const auto &c : gone)
            if (c)
                release(c);
        if (completion)
            completion();
    };
    if (hostWidget)
        Transition::run(hostWidget, moves, duration, std::move(finish));
    else
        finish();
}

// ---- shared extensions ------------------------------------------------------------------

void ViewController::collectVisualEffectViews(QWidget *in, QList<VisualEffectView *> &into)
{
    if (!in)
        return;
    if (auto *v = qobject_cast<VisualEffectView *>(in))
        into.append(v);
    for (QObject *child : in->children())
        if (auto *w = qobject_cast<QWidget *>(child))
            collectVisualEffectViews(w, into);
}

void ViewController::show(bool animated, bool vibrate, VisualEffectView::BlurStyle blurStyle, bool keepBlur,
                          std::function<void()> completion)
{
    if (!keepBlur) {
        QList<VisualEffectView *> views;
        collectVisualEffectViews(view(), views);
        for (VisualEffectView *v : views)
            v->setBlurStyle(blurStyle);
    }
    QPointer<ViewController> self(this);
    QMetaObject::invokeMethod(this, [self, animated, vibrate, completion = std::move(completion)] {
        presentOnRootViewController(self, animated, completion, vibrate);
    }, Qt::QueuedConnection);
}

bool ViewController::presentOnRootViewController(ViewController *vc, bool animated,
                                                 std::function<void()> completion, bool vibrate)
{
    Window *key = Window::keyWindow();
    ViewController *root = key ? key->rootViewController() : nullptr;
    const bool handed = root && vc;
    if (handed)
        root->present(vc, animated, std::move(completion));
    else if (vc && !vc->parent())
        vc->deleteLater();   // as present() does: a screen handed over without an owner would be lost
    if (vibrate)
        Application::vibrate();
    return handed;
}

} // namespace platform
