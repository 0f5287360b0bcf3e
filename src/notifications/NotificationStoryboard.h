#pragma once

#include <functional>

namespace platform {
class ScreenRegistry;
}

// The screens of the notifications tab by identifier: "notifications" (the list),
// "notificationNavigationController", "notificationSplitViewController" and the tab itself,
// "notificationsTab". removeDelivered clears the desktop's delivered notifications, which
// only the shell holds.
class NotificationStoryboard {
public:
    NotificationStoryboard() = delete;

    static void registerScreens(platform::ScreenRegistry &registry, std::function<void()> removeDelivered);
};
