#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace platform {

class ViewController;
class ViewHost;

// The app's one window. Its root screen fills it and can be replaced at any time; screens
// presented over the whole window lie above the root, in the order they were presented.
// Opens at a phone's size and can be resized.
class Window : public QWidget {
    Q_OBJECT
public:
    static constexpr int defaultWidth = 390;
    static constexpr int defaultHeight = 844;

    explicit Window(QWidget *parent = nullptr);
    ~Window() override;

    ViewController *rootViewController() const;
    // The old root and everything presented over it leave (without animation) and are
    // dropped unless someone else owns them.
    void setRootViewController(ViewController *root);

    // The root and the screens presented over the whole window, bottom first.
    QList<ViewController *> layers() const;
    ViewController *topLayer() const;

    void makeKeyAndVisible();
    // The window the user works in: the active one, else the one shown last.
    static Window *keyWindow();
    static QList<Window *> windows();

    // Asked when the user closes the window: false keeps it open (the guard may close it
    // later through closeAnyway()). Without a guard the window closes.
    void setCloseGuard(std::function<bool()> guard) { closeGuard_ = std::move(guard); }
    // Closes without asking the guard.
    void closeAnyway();

    // Whether a frame of this window has reached the window system since it was made.
    bool hasPaintedFirstFrame() const { return painted_; }

signals:
    void rootViewControllerChanged(platform::ViewController *root);
    // Once, on the turn after the first paint of the shown window (its frame has left then).
    void firstFramePainted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    friend class ViewController;
    // Layers that should be appeared now: from the last one that hides what lies beneath.
    QList<ViewController *> visibleLayers() const;
    void planAppearance(QList<ViewController *> &outgoing, QList<ViewController *> &incoming) const;
    void applyLayerVisibility();
    void becameKey();

    ViewHost *host_;
    QList<QPointer<ViewController>> layers_;
    bool watchingPaint_ = false;
    bool painted_ = false;
    std::function<bool()> closeGuard_;
    bool closingAnyway_ = false;
};

} // namespace platform
