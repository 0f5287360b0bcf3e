#pragma once

#include "platform/ui/NavigationController.h"

class RequestList;

// The navigation stack of a portal's request types; its root is the portal's RequestList.
class RequestTypesNavigationController : public platform::NavigationController {
    Q_OBJECT
public:
    // Takes the registry's "requestList" screen as its root (a plain one without a registry).
    explicit RequestTypesNavigationController(QObject *parent = nullptr);

    RequestList *requestList() const;
};
