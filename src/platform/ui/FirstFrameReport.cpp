#include "platform/ui/FirstFrameReport.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <dlfcn.h>
#include <time.h>
#include <xcb/xcb.h>

namespace platform {

namespace {

// A round trip to the X server without running the event loop: QGuiApplication::sync()
// processes events, so work waiting for the first frame would run inside it and be counted
// as part of the start. The xcb functions come from the library the xcb plugin loaded.
bool roundTripToXServer()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    const auto request = reinterpret_cast<decltype(&xcb_get_input_focus)>(dlsym(RTLD_DEFAULT, "xcb_get_input_focus"));
    const auto reply = reinterpret_cast<decltype(&xcb_get_input_focus_reply)>(dlsym(RTLD_DEFAULT, "xcb_get_input_focus_reply"));
    if (!connection || !request || !reply)
        return false;
    std::free(reply(connection, request(connection), nullptr));
    return true;
}

} // namespace

void FirstFrameReport::installFromEnvironment()
{
    const QString path = qEnvironmentVariable(environmentVariable);
    if (path.isEmpty() || !QCoreApplication::instance())
        return;
    auto *report = new FirstFrameReport(path, QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(report);
}

FirstFrameReport::FirstFrameReport(const QString &path, QObject *parent) : QObject(parent), path_(path) {}

bool FirstFrameReport::eventFilter(QObject *watched, QEvent *event)
{
    if (!painted_ && event->type() == QEvent::Paint && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window()->isVisible()) {
        painted_ = true;
        // The paint that starts now is flushed to the window system before the event loop
        // turns again: the timer fires after the frame left.
        QTimer::singleShot(0, this, [this] { report(); });
    }
    return false;
}

void FirstFrameReport::report()
{
    QCoreApplication::instance()->removeEventFilter(this);
    // Wait until the window system has taken the frame.
    if (!roundTripToXServer())
        QGuiApplication::sync();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const qint64 nanoseconds = qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    QFile file(path_);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(QByteArray::number(nanoseconds) + '\n');
}

} // namespace platform
