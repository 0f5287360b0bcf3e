#include "platform/ui/FontWarmUp.h"

#include "platform/ui/Fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <fontconfig/fontconfig.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

namespace {

struct FontWarmUpState {
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool applicationCreated = false;
    bool abandoned = false;
    bool done = false;
    std::thread::id worker;
};

// Never destroyed: the state outlives every static object, whatever order they go in.
FontWarmUpState &fontWarmUpState()
{
    static auto *s = new FontWarmUpState;
    return *s;
}

void run()
{
    FontWarmUpState &s = fontWarmUpState();
    // The configuration, its rules and the cached font list: the same for every thread.
    FcInit();
    {
        std::unique_lock lock(s.mutex);
        s.changed.wait(lock, [&s] { return s.applicationCreated || s.abandoned; });
        if (s.abandoned) {
            s.done = true;
            s.changed.notify_all();
            return;
        }
    }
    // Qt's font database needs the application object's platform. Both calls are
    // thread-safe; each fills what every thread reads afterwards.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QFontDatabase::families();
        Fonts::hasAppFaces();
    }
    std::lock_guard lock(s.mutex);
    s.done = true;
    s.changed.notify_all();
}

// Lets the thread go on (to Qt's part, or past it when told by abandoned) and waits until
// it is done; at once when it never ran, or on the thread itself.
void fontWarmUpSettle(bool FontWarmUpState::*told)
{
    FontWarmUpState &s = fontWarmUpState();
    std::unique_lock lock(s.mutex);
    if (!s.started || std::this_thread::get_id() == s.worker)
        return;
    s.*told = true;
    s.changed.notify_all();
    s.changed.wait(lock, [&s] { return s.done; });
}

} // namespace

void FontWarmUp::start()
{
    FontWarmUpState &s = fontWarmUpState();
    std::lock_guard lock(s.mutex);
    if (s.started)
        return;
    s.started = true;
    std::thread thread(run);
    s.worker = thread.get_id();
    thread.detach();
}

void FontWarmUp::applicationCreated()
{
    FontWarmUpState &s = fontWarmUpState();
    std::lock_guard lock(s.mutex);
    s.applicationCreated = true;
    s.changed.notify_all();
}

void FontWarmUp::wait() { fontWarmUpSettle(&FontWarmUpState::applicationCreated); }

void FontWarmUp::abandon() { fontWarmUpSettle(&FontWarmUpState::abandoned); }

bool FontWarmUp::started()
{
    FontWarmUpState &s = fontWarmUpState();
    std::lock_guard lock(s.mutex);
    return s.started;
}

} // namespace platform
