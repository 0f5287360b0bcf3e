/*
 * Turns process events into delegate calls, with flags that keep them in order. start() queues the
 * launch; once it has run, launched_ lets activation changes through and links go straight to the
 * delegate instead of pendingLinks_. Deferred work collects in afterFirstFrame_ until the window
 * reports its first frame, or until a later event-loop turn when there is no frame to wait for.
 * terminated_ closes the cycle: activation changes and queued work stop.
 */
#include "platform/ui/Application.h"

#include <QApplication>
#include <QGuiApplication>

#include "platform/ui/Accessibility.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ScreensLog.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {
Application *&current()
{
    static Application *app = nullptr;
    return app;
}
} // namespace

Application::Application(ApplicationDelegate *delegate, QObject *parent)
    : QObject(parent), delegate_(delegate), screens_(new ScreenRegistry)
{
    if (current())
        qCWarning(lcPlatformScreens) << "a second Application replaces the first";
    current() = this;
    Accessibility::install();
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            // Changes before the launch are dropped, since start() makes the first activation
            // itself.
            if (launched_)
                setActive(state == Qt::ApplicationActive);
        });
        connect(gui, &QCoreApplication::aboutToQuit, this, [this] { terminate(); });
    }
}

Application::~Application()
{
    // A replaced instance may be destroyed after its successor was made; it must not clear the
    // successor's registration.
    if (current() == this)
        current() = nullptr;
    delete screens_;
}

Application *Application::instance() { return current(); }

Window *Application::window() const
{
    if (delegate_)
        if (Window *w = delegate_->window())
            return w;
    return Window::keyWindow();
}

void Application::start(const QList<QUrl> &launchLinks)
{
    pendingLinks_ = launchLinks;
    QMetaObject::invokeMethod(this, [this] {
        if (launched_)
            return;
        // Set before the delegate runs, so a link opened during didFinishLaunching goes straight
        // to the delegate and a second queued start returns early.
        launched_ = true;
        if (delegate_ && !delegate_->didFinishLaunching(*this))
            qCWarning(lcPlatformScreens) << "the launch reported a failure";
        // Comes after didFinishLaunching because that is where a delegate can make the window
        // whose frame is awaited.
        waitForFirstFrame();
        emit launched();
        setActive(true);
        const auto links = std::exchange(pendingLinks_, {});
        for (const QUrl &url : links)
            openUrl(url);
    }, Qt::QueuedConnection);
}

void Application::afterFirstFrame(QObject *context, std::function<void()> work)
{
    if (firstFrameShown_) {
        if (work)
            work();
        return;
    }
    afterFirstFrame_.append({QPointer<QObject>(context), std::move(work)});
}

void Application::waitForFirstFrame()
{
    Window *w = window();
    if (w && w->isVisible() && !w->hasPaintedFirstFrame()) {
        waitingForFrame_ = true;
        connect(w, &Window::firstFramePainted, this, [this] {
            if (!std::exchange(waitingForFrame_, false))
                return;
            firstFrameShown_ = true;
            emit firstFrameShown();
            runAfterFirstFrame();
        }, Qt::SingleShotConnection);
        return;
    }
    // No frame is due, or it is out already; queueing lets the rest of the launch turn finish
    // before the deferred work.
    QMetaObject::invokeMethod(this, [this] {
        firstFrameShown_ = true;
        emit firstFrameShown();
        runAfterFirstFrame();
    }, Qt::QueuedConnection);
}

void Application::runAfterFirstFrame()
{
    // The frame is out by now: work asked for while this runs runs at once.
    while (!afterFirstFrame_.isEmpty() && !terminated_) {
        auto [context, work] = afterFirstFrame_.takeFirst();
        if (context && work)
            work();
    }
}

void Application::setActive(bool active)
{
    if (active_ == active || terminated_)
        return;
    active_ = active;
    if (!delegate_)
        return;
    if (active)
        delegate_->didBecomeActive(*this);
    else
        delegate_->willResignActive(*this);
}

bool Application::openUrl(const QUrl &url)
{
    if (!launched_) {
        // True here means kept for the launch; what the delegate makes of the link is not reported
        // back.
        pendingLinks_.append(url);
        return true;
    }
    return delegate_ && delegate_->openUrl(*this, url);
}

void Application::receiveRemoteNotification(const Json &payload)
{
    if (delegate_)
        delegate_->didReceiveRemoteNotification(*this, payload);
}

void Application::openNotification(const Json &payload)
{
    if (delegate_)
        delegate_->didOpenNotification(*this, payload);
}

void Application::receivePushToken(const QString &token)
{
    if (delegate_)
        delegate_->didReceivePushToken(*this, token);
}

void Application::terminate()
{
    if (terminated_)
        return;
    // Set first, so a nested call returns; a delegate that was never launched hears nothing of the
    // end.
    terminated_ = true;
    if (delegate_ && launched_)
        delegate_->willTerminate(*this);
}

void Application::setIconBadgeNumber(int number)
{
    // Clamped before the comparison: -3 on a badge of 0 becomes 0 and emits nothing.
    number = qMax(0, number);
    if (badge_ == number)
        return;
    badge_ = number;
    emit iconBadgeNumberChanged(number);
}

void Application::vibrate()
{
    if (Application *app = instance())
        emit app->vibrated();
    QApplication::beep();
}

} // namespace platform
