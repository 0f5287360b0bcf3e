#pragma once

#include "platform/ui/NavigationController.h"

// The navigation container of the request details screen, as links and push messages
// present it.
class DetailsNavigationController : public platform::NavigationController {
    Q_OBJECT
public:
    // With a fresh request details screen as its top screen.
    explicit DetailsNavigationController(QObject *parent = nullptr);
};
