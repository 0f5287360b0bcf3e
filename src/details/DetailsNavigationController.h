#pragma once

#include "platform/ui/NavigationController.h"

// The navigation container of the request details screen, as links and push messages
// present it.
class DetailsNavigationController : public platform::NavigationController {
    Q_OBJECT
public:
    // With a fresh request details screen as its top screen.
    explicit DetailsNavigationController(QObject *parent = nullptr);

    // Whether a detail column (any navigation of request screens) holds what the user would
    // lose if a list's reload or a push replaced it: typed text, or a write on its way.
    static bool holdsUnsentWork(const platform::ViewController *column);
};
