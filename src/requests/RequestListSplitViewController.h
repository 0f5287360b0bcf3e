#pragma once

#include "ui/SplitViewController.h"

// The requests tab: the list, and on a wide tablet window the opened request beside it;
// collapsed to one column the opened request is dropped and the list stays.
class RequestListSplitViewController : public ::SplitViewController {
    Q_OBJECT
public:
    explicit RequestListSplitViewController(QObject *parent = nullptr);
};
