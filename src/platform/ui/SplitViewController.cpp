/*
 * Shows a list screen and a detail screen in two columns and folds them into one when the width
 * gets compact. The view's resize events reach updateCollapsed() through the event filter; it
 * sends the appearance calls, flips collapsed_ and lets placeColumns() show, hide and size the
 * columns. collapsed_ and primaryHidden_ together decide what is on screen, and a hidden list is
 * remembered but has no effect while collapsed. Screens may be set before the view exists:
 * loadView() then puts them into their columns.
 */
#include "platform/ui/SplitViewController.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QStyle>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewHost.h"

namespace platform {

namespace {
// Children get appearance calls only while the split itself is on screen or coming onto it;
// otherwise a swap just changes the pointers and views.
bool live(ViewController::AppearanceState s)
{
    return s == ViewController::AppearanceState::Appeared || s == ViewController::AppearanceState::Appearing;
}
} // namespace

SplitViewController::SplitViewController(QObject *parent) : ViewController(parent) {}

QWidget *SplitViewController::loadView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("splitViewControllerView"));
    auto *row = new QHBoxLayout(view);
    row->setContentsMargins(0, 0, 0, 0);
    // The gap of one pixel lets the view's background show between the columns as a dividing line.
    row->setSpacing(1);
    primaryColumn_ = new QWidget(view);
    primaryColumn_->setObjectName(QStringLiteral("splitPrimaryColumn"));
    secondaryColumn_ = new QWidget(view);
    secondaryColumn_->setObjectName(QStringLiteral("splitSecondaryColumn"));
    row->addWidget(primaryColumn_);
    // The stretch of 1 gives the detail column all the width that the fixed list column leaves.
    row->addWidget(secondaryColumn_, 1);
    primaryHost_ = new ViewHost(primaryColumn_);
    secondaryHost_ = new ViewHost(secondaryColumn_);
    // The selector names this one widget, so the colour does not pass down to the columns or the
    // screens in them.
    view->setStyleSheet(QStringLiteral("#splitViewControllerView { background-color: #d1d1d6; }"));
    // The view has not been laid out yet, so this is only a first answer. The first resize that
    // contradicts it goes through updateCollapsed(), which also emits the signal; here nothing is
    // emitted.
    collapsed_ = Device::isPhone() || Device::isCompactWidth(view->width());
    if (primary_) {
        primaryHost_->add(primary_->view());
        primary_->view()->show();
    }
    if (secondary_) {
        secondaryHost_->add(secondary_->view());
        secondary_->view()->show();
    }
    placeColumns();
    // Resizes arrive before the layout reacts: the columns follow in the same event.
    view->installEventFilter(this);
    return view;
}

bool SplitViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (isViewLoaded() && watched == view() && event->type() == QEvent::Resize)
        updateCollapsed();
    return ViewController::eventFilter(watched, event);
}

QList<ViewController *> SplitViewController::viewControllers() const
{
    QList<ViewController *> out;
    if (primary_)
        out.append(primary_);
    if (secondary_)
        out.append(secondary_);
    return out;
}

void SplitViewController::setViewControllers(const QList<ViewController *> &controllers)
{
    // value() gives nullptr past the end of the list, so an empty list clears both columns, a list
    // of one clears the detail, and entries after the second are ignored.
    ViewController *primary = controllers.value(0);
    ViewController *secondary = controllers.value(1);
    if (primary != primary_) {
        ViewController *old = primary_;
        const bool show = live(appearanceState()) && !primaryHidden_;
        // The old screen hears that it disappears while it is still a child with its view in
        // place; only then is it hidden and let go.
        if (old && show) {
            old->beginAppearanceTransition(false, false);
            old->endAppearanceTransition();
        }
        if (old) {
            if (old->isViewLoaded())
                old->view()->hide();
            old->removeFromParentViewController();
            release(old);
        }
        primary_ = primary;
        if (primary) {
            adopt(primary);
            // Without a host the view is not loaded yet, and loadView() adds the screen's view
            // later.
            if (primaryHost_) {
                primaryHost_->add(primary->view());
                primary->view()->show();
            }
            if (show) {
                primary->beginAppearanceTransition(true, false);
                primary->endAppearanceTransition();
            }
        }
    }
    if (secondary != secondary_)
        setSecondary(secondary);
}

void SplitViewController::setSecondary(ViewController *vc)
{
    ViewController *old = secondary_;
    if (old == vc)
        return;
    // When collapsed the detail column is hidden, so neither the old nor the new screen gets
    // appearance calls.
    const bool show = live(appearanceState()) && !collapsed_;
    if (vc)
        adopt(vc);
    secondary_ = vc;
    if (vc && secondaryHost_) {
        secondaryHost_->add(vc->view());
        vc->view()->show();
    }
    QList<ViewController *> outgoing, incoming;
    if (show) {
        if (old)
            outgoing.append(old);
        if (vc)
            incoming.append(vc);
    }
    // The swap of the views lies between the begin and end calls: the new view is already in the
    // column, and the old one is taken out before endAppearance() reports the change as done.
    beginAppearance(outgoing, incoming, false);
    if (old) {
        if (old->isViewLoaded()) {
            old->view()->hide();
            if (secondaryHost_)
                secondaryHost_->remove(old->view());
            // Without a parent the view no longer belongs to the column and is not destroyed along
            // with it.
            old->view()->setParent(nullptr);
        }
    }
    QList<QPointer<ViewController>> out, in;
    for (ViewController *c : outgoing)
        out.append(c);
    for (ViewController *c : incoming)
        in.append(c);
    endAppearance(out, in);
    // The old screen is still used by the appearance calls above, so it is let go last.
    if (old) {
        old->removeFromParentViewController();
        release(old);
    }
}

void SplitViewController::showDetailViewController(ViewController *vc)
{
    if (!vc)
        return;
    if (!collapsed_) {
        setSecondary(vc);
        return;
    }
    // On this path and the one below secondary_ stays as it was, so the earlier detail screen is
    // what returns when the split widens.
    auto *nav = qobject_cast<NavigationController *>(primary_.data());
    if (nav && !qobject_cast<NavigationController *>(vc)) {
        nav->pushViewController(vc, true);
        return;
    }
    // A navigation stack cannot go onto another one: it comes over the list instead.
    ViewController *from = primary_ ? primary_.data() : this;
    from->present(vc, true);
}

QList<ViewController *> SplitViewController::visibleChildViewControllers() const
{
    QList<ViewController *> out;
    // The list counts as visible when collapsed even if it was hidden, since it is then the only
    // column. With both screens set, collapsed gives the list alone, wide gives both, and wide
    // with the list hidden gives the detail alone.
    if (primary_ && (collapsed_ || !primaryHidden_))
        out.append(primary_);
    if (secondary_ && !collapsed_)
        out.append(secondary_);
    return out;
}

bool SplitViewController::collapseSecondaryOntoPrimary(ViewController *secondary, ViewController *primary)
{
    Q_UNUSED(secondary)
    Q_UNUSED(primary)
    return false;
}

void SplitViewController::updateCollapsed()
{
    const bool now = Device::isPhone() || Device::isCompactWidth(view()->width());
    // Most resizes do not cross the limit and end here, so the appearance calls and the signal
    // come only with a real change.
    if (now == collapsed_)
        return;
    const bool show = live(appearanceState());
    ViewController *secondary = secondary_;
    if (now) {
        if (secondary && show) {
            secondary->beginAppearanceTransition(false, false);
            secondary->endAppearanceTransition();
        }
        // A list hidden in the wide layout comes back into view on collapsing, so it must be told
        // that it appears; the branch for widening does the reverse.
        if (primary_ && primaryHidden_ && show) {
            primary_->beginAppearanceTransition(true, false);
            primary_->endAppearanceTransition();
        }
        // This has to be set before the detail screen is dropped: setSecondary() then sees a
        // collapsed split and sends no appearance calls, and the screen is not told twice that it
        // disappears.
        collapsed_ = true;
        if (secondary && collapseSecondaryOntoPrimary(secondary, primary_))
            setSecondary(nullptr);
    } else {
        collapsed_ = false;
        if (primary_ && primaryHidden_ && show) {
            primary_->beginAppearanceTransition(false, false);
            primary_->endAppearanceTransition();
        }
        if (secondary && show) {
            secondary->beginAppearanceTransition(true, false);
            secondary->endAppearanceTransition();
        }
    }
    placeColumns();
    // Emitted after the columns are placed, so a slot that reads the layout finds the new one.
    emit collapsedChanged(collapsed_);
}

void SplitViewController::placeColumns()
{
    if (!primaryColumn_)
        return;
    if (collapsed_) {
        // setFixedWidth() below sets both the minimum and the maximum to 320. Both limits must be
        // lifted here, or the list would stay 320 wide instead of filling the window.
        primaryColumn_->setMinimumWidth(0);
        primaryColumn_->setMaximumWidth(QWIDGETSIZE_MAX);
        primaryColumn_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        primaryColumn_->show();
        secondaryColumn_->hide();
    } else {
        primaryColumn_->setFixedWidth(primaryColumnWidth);
        primaryColumn_->setVisible(!primaryHidden_);
        secondaryColumn_->show();
    }
    if (displayModeItem_)
        displayModeItem_->setHidden(collapsed_);
    // Columns take their new widths now, not on the next turn.
    if (QLayout *l = primaryColumn_->parentWidget()->layout())
        l->activate();
}

void SplitViewController::setPreferredDisplayMode(DisplayMode mode)
{
    preferredMode_ = mode;
    const bool hide = mode == DisplayMode::PrimaryHidden;
    if (hide == primaryHidden_)
        return;
    // While collapsed the list stays on screen whatever the mode, so no calls are sent. The choice
    // is still stored, and updateCollapsed() tells the list that it disappears once the split
    // widens.
    const bool show = live(appearanceState()) && !collapsed_;
    if (primary_ && show) {
        primary_->beginAppearanceTransition(!hide, false);
        primary_->endAppearanceTransition();
    }
    primaryHidden_ = hide;
    placeColumns();
}

SplitViewController::DisplayMode SplitViewController::displayMode() const
{
    // Tells what is on screen rather than what was asked for: a collapsed split answers AllVisible
    // even when the list is set to be hidden.
    return primaryHidden_ && !collapsed_ ? DisplayMode::PrimaryHidden : DisplayMode::AllVisible;
}

BarButtonItem *SplitViewController::displayModeButtonItem()
{
    if (!displayModeItem_) {
        const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_FileDialogListView);
        displayModeItem_ = new BarButtonItem(icon, [this] {
            setPreferredDisplayMode(primaryHidden_ ? DisplayMode::AllVisible : DisplayMode::PrimaryHidden);
        }, this);
        displayModeItem_->setAccessibleName(QStringLiteral("displayModeButton"));
        // placeColumns() can only update the item once it exists, so a new one takes the current
        // state here.
        displayModeItem_->setHidden(collapsed_);
    }
    return displayModeItem_;
}

} // namespace platform
