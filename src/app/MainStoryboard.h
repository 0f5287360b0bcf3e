#pragma once

namespace platform {
class ScreenRegistry;
}

// The screens of the app by identifier: the launch router ("Main", the first screen), the
// site screen ("loginScreen"), the tab bar ("mainViewController") with its four tabs, and
// the request details in their navigation container ("detailsNavigationController").
// Screens still to come are stand-ins that show what they were handed.
class MainStoryboard {
public:
    MainStoryboard() = delete;

    static void registerScreens(platform::ScreenRegistry &registry);
};
