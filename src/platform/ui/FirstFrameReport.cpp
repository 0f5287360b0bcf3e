#include "platform/ui/FirstFrameReport.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <time.h>

namespace platform {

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
    QGuiApplication::sync();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const qint64 nanoseconds = qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    QFile file(path_);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(QByteArray::number(nanoseconds) + '\n');
}

} // namespace platform
