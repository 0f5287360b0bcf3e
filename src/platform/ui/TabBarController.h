#pragma once

#include <QList>
#include <QPointer>

#include <functional>

#include "platform/ui/ViewController.h"

namespace platform {

class TabBar;
class ViewHost;

// Tabs at the bottom, one screen each; the selected tab's screen fills the area above.
// A tab's screen loads its view when the tab is first selected. Tapping the selected tab
// again takes a navigation stack in it back to its root.
class TabBarController : public ViewController {
    Q_OBJECT
public:
    explicit TabBarController(QObject *parent = nullptr);

    QList<ViewController *> viewControllers() const;
    void setViewControllers(const QList<ViewController *> &controllers);
    int selectedIndex() const { return selected_; }
    // Programmatic selection: no didSelect signal, as on the platform.
    void setSelectedIndex(int index);
    ViewController *selectedViewController() const;
    void setSelectedViewController(ViewController *vc);

    TabBar *tabBar();

    // Asked before a tap selects a tab; false keeps the current tab.
    void setShouldSelect(std::function<bool(ViewController *)> shouldSelect) { shouldSelect_ = std::move(shouldSelect); }

signals:
    void selectedIndexChanged(int index);
    // The user tapped a tab (also the selected one).
    void didSelect(platform::ViewController *vc);

protected:
    QWidget *loadView() override;
    QList<ViewController *> visibleChildViewControllers() const override;

private:
    void select(int index, bool animated);
    void refreshItems();
    void tapped(int index);

    QList<QPointer<ViewController>> tabs_;
    int selected_ = -1;
    TabBar *bar_ = nullptr;
    QWidget *content_ = nullptr;
    ViewHost *host_ = nullptr;
    std::function<bool(ViewController *)> shouldSelect_;
};

} // namespace platform
