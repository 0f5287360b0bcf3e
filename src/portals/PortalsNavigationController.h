#pragma once

#include "platform/ui/NavigationController.h"

// The home tab's navigation stack, with the portals screen at its root.
class PortalsNavigationController : public platform::NavigationController {
    Q_OBJECT
public:
    explicit PortalsNavigationController(QObject *parent = nullptr);
};
