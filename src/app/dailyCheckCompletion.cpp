#include "app/dailyCheckCompletion.h"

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

void dailyCheckCompletion::install(QObject *context, std::function<void(bool)> callback)
{
    slot() = {QPointer<QObject>(context), context ? std::move(callback) : std::function<void(bool)>()};
}

void dailyCheckCompletion::reset() { slot() = {}; }

bool dailyCheckCompletion::isSet() { return slot().context && slot().callback; }

bool dailyCheckCompletion::call(bool finished)
{
    if (!isSet())
        return false;
    auto callback = slot().callback;
    callback(finished);
    return true;
}
