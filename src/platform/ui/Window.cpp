/*
 * Keeps a stack of screens in one widget, the root at the bottom and full-window presentations
 * above it, and tells the screens when they appear and leave. Such a change has a fixed order: the
 * outgoing and incoming screens are listed, beginAppearance() gets them, widgets are shown or
 * hidden where needed, and endAppearance() gets them again through guarded pointers. A list shared
 * by all windows records which was key last. The first paint is caught by a filter on the whole
 * application that stays only until it has seen one.
 */
#include "platform/ui/Window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QHideEvent>
#include <QShowEvent>
#include <QTimer>

#include "platform/ui/ViewController.h"
#include "platform/ui/ViewHost.h"

namespace platform {

namespace {
// Latest key window last: becameKey() moves a window to the end and keyWindow() searches from
// there. The entries are guarded, so a destroyed window reads as null.
QList<QPointer<Window>> &allWindows()
{
    static QList<QPointer<Window>> list;
    return list;
}
} // namespace

Window::Window(QWidget *parent) : QWidget(parent), host_(new ViewHost(this))
{
    setObjectName(QStringLiteral("kelvaronWindow"));
    resize(defaultWidth, defaultHeight);
    setMinimumSize(320, 480);
    allWindows().append(this);
}

Window::~Window()
{
    allWindows().removeIf([this](const QPointer<Window> &w) { return !w || w == this; });
    // Screens go before the widgets they own views in.
    for (const auto &layer : layers_)
        if (layer && layer->view_ && layer->view_->parentWidget() == this)
            layer->view_->setParent(nullptr);
    // The list is emptied before the root is deleted, so anything the root's destructor asks of
    // this window finds no layers. A root with another parent is left to that owner.
    if (!layers_.isEmpty() && layers_.first()) {
        ViewController *root = layers_.first();
        layers_.clear();
        if (root->parent() == this)
            delete root;
    }
}

ViewController *Window::rootViewController() const
{
    return layers_.isEmpty() ? nullptr : layers_.first().data();
}

// Skips screens destroyed elsewhere, so an index in the result need not match one in layers_.
QList<ViewController *> Window::layers() const
{
    QList<ViewController *> out;
    for (const auto &l : layers_)
        if (l)
            out.append(l);
    return out;
}

ViewController *Window::topLayer() const
{
    const auto all = layers();
    return all.isEmpty() ? nullptr : all.last();
}

// A null root is accepted and leaves the window empty.
void Window::setRootViewController(ViewController *root)
{
    ViewController *old = rootViewController();
    if (old == root)
        return;
    // Whatever covers the old root leaves with it, and the old root does not come back
    // for the moment in between.
    layers_.clear();
    if (old && old->presented_)
        old->dismissPresented(false, {});
    if (old && old->presented_)   // a screen that refused to go; do not leave it dangling
        old->presented_ = nullptr;

    QList<ViewController *> outgoing, incoming;
    if (old && (old->appearanceState() == ViewController::AppearanceState::Appeared
                || old->appearanceState() == ViewController::AppearanceState::Appearing))
        outgoing.append(old);
    // Emptied again so the new root is sure to be the first entry, whatever the dismissal did to
    // the list.
    layers_.clear();
    if (root) {
        if (root->parent_)
            root->removeFromParentViewController();
        layers_.append(root);
        // Only a root without a parent is taken over; one that has an owner stays with it. The
        // parent() test at the end relies on this to decide whether the old root is dropped.
        if (!root->parent()) {
            root->setParent(this);
            root->adopted_ = true;
        }
        host_->add(root->view());
        root->view()->show();
        // In a hidden window the new root is not told yet; showEvent() finds it through
        // planAppearance().
        if (isVisible())
            incoming.append(root);
    }
    ViewController::beginAppearance(outgoing, incoming, false);
    if (old && old->view_) {
        old->view_->hide();
        host_->remove(old->view_);
        old->view_->setParent(nullptr);
    }
    // Guarded copies, because a screen may be destroyed between the two calls.
    QList<QPointer<ViewController>> out{old}, in;
    for (ViewController *vc : incoming)
        in.append(vc);
    ViewController::endAppearance(out, in);
    if (old && old->parent() == this) {
        old->adopted_ = true;   // the window owned it: drop it like any released screen
        ViewController::release(old);
    }
    emit rootViewControllerChanged(root);
}

// With a root, a full-screen A and a sheet B over it, the result is A and B. The search stops
// above index 0, so without a full-screen layer everything from the root up counts.
QList<ViewController *> Window::visibleLayers() const
{
    const QList<ViewController *> all = layers();
    if (!isVisible() || all.isEmpty())
        return {};
    qsizetype from = 0;
    for (qsizetype i = all.size() - 1; i > 0; --i)
        if (all[i]->activeStyle_ == ViewController::ModalPresentationStyle::FullScreen) {
            from = i;
            break;
        }
    return all.mid(from);
}

// Compares what should be visible with each screen's state; a screen already in the right state
// goes in neither list.
void Window::planAppearance(QList<ViewController *> &outgoing, QList<ViewController *> &incoming) const
{
    const QList<ViewController *> visible = visibleLayers();
    for (ViewController *vc : layers()) {
        const auto s = vc->appearanceState();
        const bool live = s == ViewController::AppearanceState::Appeared || s == ViewController::AppearanceState::Appearing;
        if (visible.contains(vc) && !live)
            incoming.append(vc);
        else if (!visible.contains(vc) && live)
            outgoing.append(vc);
    }
}

// Unlike visibleLayers(), a full-screen layer still being presented does not count here, so the
// screens beneath stay in view while it comes in. A layer without a view is skipped.
void Window::applyLayerVisibility()
{
    const QList<ViewController *> all = layers();
    qsizetype from = 0;
    for (qsizetype i = all.size() - 1; i > 0; --i)
        if (all[i]->activeStyle_ == ViewController::ModalPresentationStyle::FullScreen && !all[i]->beingPresented_) {
            from = i;
            break;
        }
    for (qsizetype i = 0; i < all.size(); ++i)
        if (QWidget *v = all[i]->view_)
            v->setVisible(i >= from);
}

bool Window::eventFilter(QObject *watched, QEvent *event)
{
    // Paint events reach the screens' widgets, not always the window itself: any of them counts.
    if (watchingPaint_ && event->type() == QEvent::Paint && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this) {
        // Cleared before anything is scheduled, so the other widgets painted in the same pass do
        // not start a second report.
        watchingPaint_ = false;
        qApp->removeEventFilter(this);
        // The paint that starts now is flushed before the event loop turns again; one more
        // turn lets whatever else waits for that frame (a start-up measurement) go first.
        QTimer::singleShot(0, this, [this] {
            // With the window as context, the call is dropped if the window is destroyed first.
            QTimer::singleShot(0, this, [this] {
                painted_ = true;
                emit firstFramePainted();
            });
        });
    }
    return QWidget::eventFilter(watched, event);
}

void Window::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!painted_ && !watchingPaint_) {
        watchingPaint_ = true;
        qApp->installEventFilter(this);
    }
    becameKey();
    QList<ViewController *> outgoing, incoming;
    planAppearance(outgoing, incoming);
    ViewController::beginAppearance(outgoing, incoming, false);
    applyLayerVisibility();
    QList<QPointer<ViewController>> out, in;
    for (ViewController *vc : outgoing)
        out.append(vc);
    for (ViewController *vc : incoming)
        in.append(vc);
    ViewController::endAppearance(out, in);
}

void Window::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;   // minimised: the screens stay as they are
    // Qt has already marked the window as not visible here, so visibleLayers() is empty and every
    // live screen goes out.
    QList<ViewController *> outgoing, incoming;
    planAppearance(outgoing, incoming);
    ViewController::beginAppearance(outgoing, incoming, false);
    QList<QPointer<ViewController>> out;
    for (ViewController *vc : outgoing)
        out.append(vc);
    ViewController::endAppearance(out, {});
}

void Window::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        becameKey();
}

void Window::becameKey()
{
    auto &list = allWindows();
    list.removeIf([this](const QPointer<Window> &w) { return !w || w == this; });
    list.append(this);
}

void Window::makeKeyAndVisible()
{
    show();
    raise();
    activateWindow();
    becameKey();
}

// The active window may be of another class, such as a dialog; then the visible window that was
// key last is taken, or null if none is visible.
Window *Window::keyWindow()
{
    if (auto *active = qobject_cast<Window *>(QApplication::activeWindow()))
        return active;
    const auto &list = allWindows();
    for (qsizetype i = list.size() - 1; i >= 0; --i)
        if (list[i] && list[i]->isVisible())
            return list[i];
    return nullptr;
}

QList<Window *> Window::windows()
{
    QList<Window *> out;
    for (const auto &w : allWindows())
        if (w)
            out.append(w);
    return out;
}

void Window::closeAnyway()
{
    // close() delivers its event before it returns, so the flag covers just this one close and the
    // guard is asked again next time.
    closingAnyway_ = true;
    close();
    closingAnyway_ = false;
}

void Window::closeEvent(QCloseEvent *event)
{
    if (!closingAnyway_ && closeGuard_ && !closeGuard_()) {
        // Ignoring the event is what makes Qt keep the window open.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace platform
