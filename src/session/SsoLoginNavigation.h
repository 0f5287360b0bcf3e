#pragma once

#include "platform/ui/NavigationController.h"

class SsoLogin;

// The navigation container the single-sign-on screen is presented in, with the screen as
// its root.
class SsoLoginNavigation : public platform::NavigationController {
    Q_OBJECT
public:
    explicit SsoLoginNavigation(QObject *parent = nullptr);

    SsoLogin *loginScreen() const;
};
