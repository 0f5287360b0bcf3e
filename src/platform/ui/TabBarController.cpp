/*
 * Keeps a list of child screens and shows one of them above a tab bar. Taps and programmatic calls
 * meet in select(), which moves the index, puts the new screen's view in the host, runs the
 * appearance steps of both screens and refreshes the bar. The view is built late: until loadView()
 * has run there is no bar or host, so the code checks them for null, and loadView() catches up
 * with a selection made earlier. Tab indexes count the entries of viewControllers(), which leaves
 * out screens that have been destroyed.
 */
#include "platform/ui/TabBarController.h"

#include <QVBoxLayout>

#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/ViewHost.h"
#include "platform/ui/VisualTabOrder.h"

namespace platform {

TabBarController::TabBarController(QObject *parent) : ViewController(parent) {}

QWidget *TabBarController::loadView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("tabBarControllerView"));
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    content_ = new QWidget(view);
    content_->setObjectName(QStringLiteral("tabContent"));
    bar_ = new TabBar(view);
    layout->addWidget(content_, 1);
    layout->addWidget(bar_);
    host_ = new ViewHost(content_);
    connect(bar_, &TabBar::tabTapped, this, &TabBarController::tapped);
    // The tab screens are made after the bar below them: Tab must still reach a screen's
    // controls before the tabs.
    VisualTabOrder::install(view);
    refreshItems();
    if (ViewController *vc = selectedViewController()) {
        host_->add(vc->view());
        vc->view()->show();
    }
    return view;
}

TabBar *TabBarController::tabBar()
{
    // loadView() creates the bar, so the view has to be asked for before bar_ is read.
    view();
    return bar_;
}

QList<ViewController *> TabBarController::viewControllers() const
{
    QList<ViewController *> out;
    for (const auto &vc : tabs_)
        if (vc)
            out.append(vc);
    return out;
}

ViewController *TabBarController::selectedViewController() const
{
    const auto all = viewControllers();
    // An index of -1, which stands for no selection, fails the range check and gives null.
    return selected_ >= 0 && selected_ < all.size() ? all[selected_] : nullptr;
}

QList<ViewController *> TabBarController::visibleChildViewControllers() const
{
    if (ViewController *vc = selectedViewController())
        return {vc};
    return {};
}

// Screens in both the old and the new list stay adopted; nulls and repeated entries are dropped.
// New screens are adopted first, and those that left are released last, once the selection has
// moved off them.
void TabBarController::setViewControllers(const QList<ViewController *> &controllers)
{
    ViewController *old = selectedViewController();
    const auto previous = viewControllers();
    QList<ViewController *> next;
    for (ViewController *vc : controllers)
        if (vc && !next.contains(vc))
            next.append(vc);
    for (ViewController *vc : next)
        if (!previous.contains(vc)) {
            adopt(vc);
            connect(vc->tabBarItem(), &TabBarItem::changed, this, &TabBarController::refreshItems, Qt::UniqueConnection);
        }
    tabs_.clear();
    for (ViewController *vc : next)
        tabs_.append(vc);
    // Keep the selected screen when it stays; otherwise the first tab.
    const int keep = old ? int(next.indexOf(old)) : -1;
    // With the index at -1, select(0) below is not taken for a repeat of the current tab, and it
    // finds no old screen to take down. That is why the old screen is taken down by hand here.
    selected_ = -1;
    refreshItems();
    if (old && keep < 0) {
        const auto s = old->appearanceState();
        const bool live = s == AppearanceState::Appeared || s == AppearanceState::Appearing;
        if (live) {
            old->beginAppearanceTransition(false, false);
            old->endAppearanceTransition();
        }
        if (old->isViewLoaded()) {
            old->view()->hide();
            if (host_)
                host_->remove(old->view());
        }
    }
    // A kept screen only changes its place, so its index is set without select() and without
    // selectedIndexChanged. Going from A, B, C with C selected to C, A gives index 0.
    if (keep >= 0)
        selected_ = keep;
    else if (!next.isEmpty())
        select(0, false);
    if (bar_)
        bar_->setCurrentIndex(selected_);
    for (ViewController *vc : previous)
        if (!next.contains(vc)) {
            vc->removeFromParentViewController();
            release(vc);
        }
}

void TabBarController::setSelectedIndex(int index)
{
    if (index < 0 || index >= tabs_.size())
        return;
    select(index, false);
}

void TabBarController::setSelectedViewController(ViewController *vc)
{
    // indexOf() gives -1 for an unknown or null screen, which setSelectedIndex() ignores.
    setSelectedIndex(int(viewControllers().indexOf(vc)));
}

void TabBarController::tapped(int index)
{
    const auto all = viewControllers();
    if (index < 0 || index >= all.size())
        return;
    ViewController *vc = all[index];
    // The hook is asked for a tap on the current tab too, so a refusal also stops the pop to the
    // root and didSelect.
    if (shouldSelect_ && !shouldSelect_(vc))
        return;
    if (index == selected_) {
        if (auto *nav = qobject_cast<NavigationController *>(vc))
            nav->popToRootViewController(true);
    } else {
        select(index, false);
    }
    emit didSelect(vc);
}

void TabBarController::select(int index, bool animated)
{
    if (index == selected_)
        return;
    ViewController *old = selectedViewController();
    selected_ = index;
    ViewController *now = selectedViewController();
    const auto s = appearanceState();
    const bool live = s == AppearanceState::Appeared || s == AppearanceState::Appearing;
    if (host_ && now) {
        host_->add(now->view());
        now->view()->show();
    }
    QList<ViewController *> outgoing, incoming;
    if (live) {
        if (old)
            outgoing.append(old);
        if (now)
            incoming.append(now);
    }
    beginAppearance(outgoing, incoming, animated);
    if (old && old->isViewLoaded())
        old->view()->hide();
    refreshItems();
    QList<QPointer<ViewController>> out, in;
    for (ViewController *vc : outgoing)
        out.append(vc);
    // While this controller is itself still appearing, the new screen has begun to appear but is
    // not passed on as finished here.
    if (s == AppearanceState::Appeared)
        for (ViewController *vc : incoming)
            in.append(vc);
    endAppearance(out, in);
    emit selectedIndexChanged(selected_);
}

void TabBarController::refreshItems()
{
    if (!bar_)
        return;
    const auto all = viewControllers();
    bar_->setCount(int(all.size()));
    for (int i = 0; i < all.size(); ++i) {
        TabBarItem *item = all[i]->tabBarItem();
        const QString title = item->title().isEmpty() ? all[i]->title() : item->title();
        bar_->setTab(i, title, i == selected_ ? item->selectedIcon() : item->icon(), item->badgeValue());
    }
    bar_->setCurrentIndex(selected_);
}

} // namespace platform
