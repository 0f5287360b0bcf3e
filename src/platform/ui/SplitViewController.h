#pragma once

#include <QList>
#include <QPointer>

#include "platform/ui/ViewController.h"

class QSplitter;

namespace platform {

class BarButtonItem;
class ViewHost;

// A list column and a detail column side by side on a tablet in a wide window; one
// column (the list) on a phone or in a narrow window. Collapsing asks
// collapseSecondaryOntoPrimary() what becomes of the detail screen.
class SplitViewController : public ViewController {
    Q_OBJECT
public:
    enum class DisplayMode { Automatic = 0, PrimaryHidden = 1, AllVisible = 2, PrimaryOverlay = 3 };
    Q_ENUM(DisplayMode)

    static constexpr int primaryColumnWidth = 320;

    explicit SplitViewController(QObject *parent = nullptr);

    // [primary] or [primary, secondary].
    QList<ViewController *> viewControllers() const;
    void setViewControllers(const QList<ViewController *> &controllers);
    ViewController *primaryViewController() const { return primary_; }
    ViewController *secondaryViewController() const { return secondary_; }

    // Puts vc in the detail column; when collapsed, pushes it onto the list's navigation
    // stack (or presents it when it cannot be pushed).
    void showDetailViewController(ViewController *vc);

    bool isCollapsed() const { return collapsed_; }
    DisplayMode preferredDisplayMode() const { return preferredMode_; }
    void setPreferredDisplayMode(DisplayMode mode);
    DisplayMode displayMode() const;
    // A bar button that hides and shows the list column.
    BarButtonItem *displayModeButtonItem();

signals:
    void collapsedChanged(bool collapsed);

protected:
    QWidget *loadView() override;
    QList<ViewController *> visibleChildViewControllers() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Whether the detail screen is done with when the split collapses: true drops it, false
    // keeps it for when the split widens again. The default keeps it.
    virtual bool collapseSecondaryOntoPrimary(ViewController *secondary, ViewController *primary);

private:
    void updateCollapsed();
    void placeColumns();
    void setSecondary(ViewController *vc);

    QPointer<ViewController> primary_;
    QPointer<ViewController> secondary_;
    QWidget *primaryColumn_ = nullptr;
    QWidget *secondaryColumn_ = nullptr;
    ViewHost *primaryHost_ = nullptr;
    ViewHost *secondaryHost_ = nullptr;
    bool collapsed_ = true;
    bool primaryHidden_ = false;
    DisplayMode preferredMode_ = DisplayMode::Automatic;
    BarButtonItem *displayModeItem_ = nullptr;
};

} // namespace platform
