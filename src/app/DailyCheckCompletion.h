#pragma once

#include <QObject>

#include <functional>

// The process-wide callback the home tab leaves for the end of the day's update prompt.
// It is tied to the screen that installed it: once that screen is gone it is not called.
class DailyCheckCompletion {
public:
    DailyCheckCompletion() = delete;

    // Replaces any earlier callback.
    static void install(QObject *context, std::function<void(bool)> callback);
    static void reset();
    static bool isSet();
    // Calls the callback when one is set and its screen lives; false otherwise.
    static bool call(bool finished);
};
