#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

#include "platform/core/Json.h"

namespace platform {

class ApplicationDelegate;
class ScreenRegistry;
class Window;

// The process-wide application object screens reach (the delegate, the key window, the
// icon badge, the screen registry). It wraps the QApplication that main() or the test
// runner made, so a test can make one afresh; at most one exists at a time.
//
// start() calls the delegate's launch and first activation on the next turn of the event
// loop; activation changes of the QApplication, links, push messages and the end of the
// process reach the delegate from here.
class Application : public QObject {
    Q_OBJECT
public:
    explicit Application(ApplicationDelegate *delegate = nullptr, QObject *parent = nullptr);
    ~Application() override;

    static Application *instance();

    ApplicationDelegate *delegate() const { return delegate_; }
    void setDelegate(ApplicationDelegate *delegate) { delegate_ = delegate; }
    // The delegate's window, else the key window.
    Window *window() const;

    ScreenRegistry &screens() { return *screens_; }

    // Launch and first activation on the next event-loop turn; links given now (the
    // command line) are opened after the launch.
    void start(const QList<QUrl> &launchLinks = {});
    bool isLaunched() const { return launched_; }
    // Work that must not delay the first frame (writes, files, the network): runs, in the
    // order it was asked for, on the turn after the launch window's first frame reached the
    // window system (the turn after the launch when it made no window), or at once when that
    // frame is out already. Dropped when context goes first, and never run when the process
    // ends before that frame.
    void afterFirstFrame(QObject *context, std::function<void()> work);
    bool hasShownFirstFrame() const { return firstFrameShown_; }
    bool isActive() const { return active_; }

    // Entry points of the outside world.
    bool openUrl(const QUrl &url);
    void receiveRemoteNotification(const Json &payload);
    void openNotification(const Json &payload);
    void receivePushToken(const QString &token);
    // Tells the delegate the process ends, once; QApplication::aboutToQuit calls it too.
    void terminate();

    int iconBadgeNumber() const { return badge_; }
    void setIconBadgeNumber(int number);

    // The attention signal of a phone (the system sound 4095): a beep on the desktop.
    static void vibrate();

signals:
    void iconBadgeNumberChanged(int number);
    void vibrated();
    void launched();
    void firstFrameShown();

private:
    void setActive(bool active);
    void waitForFirstFrame();
    void runAfterFirstFrame();

    ApplicationDelegate *delegate_;
    ScreenRegistry *screens_;
    bool launched_ = false;
    bool active_ = false;
    bool terminated_ = false;
    bool firstFrameShown_ = false;
    bool waitingForFrame_ = false;
    QList<std::pair<QPointer<QObject>, std::function<void()>>> afterFirstFrame_;
    int badge_ = 0;
    QList<QUrl> pendingLinks_;
};

} // namespace platform
