#include "app/DailyCheckCompletion.h"

#include <QPointer>

namespace {
struct Slot {
    QPointer<QObject> context;
    std::function<void(bool)> callback;
};
Slot &slot()
{
    static Slot s;
    return s;
}
} // namespace

void DailyCheckCompletion::install(QObject *context, std::function<void(bool)> callback)
{
    slot() = {QPointer<QObject>(context), context ? std::move(callback) : std::function<void(bool)>()};
}

void DailyCheckCompletion::reset() { slot() = {}; }

bool DailyCheckCompletion::isSet() { return slot().context && slot().callback; }

bool DailyCheckCompletion::call(bool finished)
{
    if (!isSet())
        return false;
    auto callback = slot().callback;
    callback(finished);
    return true;
}
