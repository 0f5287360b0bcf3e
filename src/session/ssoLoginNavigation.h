#pragma once

#include "platform/ui/NavigationController.h"

class ssoLogin;

// The navigation container the single-sign-on screen is presented in, with the screen as
// its root.
class ssoLoginNavigation : public platform::NavigationController {
    Q_OBJECT
public:
    explicit ssoLoginNavigation(QObject *parent = nullptr);

    ssoLogin *loginScreen() const;
};
