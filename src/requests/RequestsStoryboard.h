#pragma once

namespace platform {
class ScreenRegistry;
}

// The screens of the requests tab by identifier: "requests" (the list),
// "requestListNavigationViewController", "requestListSplitViewController" and the tab
// itself, "requestsTab".
class RequestsStoryboard {
public:
    RequestsStoryboard() = delete;

    static void registerScreens(platform::ScreenRegistry &registry);
};
